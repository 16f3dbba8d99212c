// Writing wave files: the 56-byte header, sizes and fact value after closing, the pad byte,
// streaming across buffer boundaries, and every failure with its reason.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <ostream>
#include <string>

#include "WaveTestSupport.h"
#include "wave/RiffWaveFile.h"

namespace brimsol {
namespace {

using test::Bytes;

// The finished file for `data` in the output format, built field by field from the layout.
Bytes ExpectedFinishedFile(const Bytes& data) {
    // Lays out the 56-byte header field by field, then the data and a pad byte when the length is
    // odd. The Put helpers and this layout are independent of the writer, so a shifted field shows
    // up as a byte mismatch.
    const auto n = static_cast<std::uint32_t>(data.size());
    Bytes b;
    test::PutText(b, "RIFF");
    // 48 covers "WAVE" (4), the fmt chunk (8 + 16), the fact chunk (8 + 4) and the data chunk
    // header (8). An odd n adds one pad byte: n = 3 gives 48 + 3 + 1 = 52.
    test::PutLe32(b, 48 + n + (n % 2));
    test::PutText(b, "WAVEfmt ");
    test::PutLe32(b, 16);
    test::PutLe16(b, 1);       // PCM
    test::PutLe16(b, 1);       // mono
    test::PutLe32(b, 96000);   // samples per second
    test::PutLe32(b, 192000);  // bytes per second
    test::PutLe16(b, 2);       // block align
    test::PutLe16(b, 16);      // bits per sample
    test::PutText(b, "fact");
    test::PutLe32(b, 4);
    // A finished file stores 0 here; while the file is still open, this field holds all ones (see
    // the test on the open state).
    test::PutLe32(b, 0);
    test::PutText(b, "data");
    // The data size counts only the data. The pad byte after odd data is in the RIFF size but not
    // here.
    test::PutLe32(b, n);
    b.insert(b.end(), data.begin(), data.end());
    if (n % 2 == 1) {
        b.push_back(0);
    }
    return b;
}

// Opens `path`, writes `data` in one call and closes; every step must succeed.
void WriteWave(const std::string& path, const Bytes& data) {
    // Each step uses ASSERT, so the first failure ends the helper. The callers then compare the
    // file, so they report a mismatch too.
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
    // A count that isn't 12345 afterwards proves that WriteDataBytes set it, even for empty data.
    std::uint32_t written = 12345;
    const std::uint8_t none = 0;
    // For empty data, `none` gives a non-null pointer, because the writer refuses a null pointer
    // with E_INVALIDARG (see the null-argument test).
    ASSERT_EQ(wave.WriteDataBytes(static_cast<std::uint32_t>(data.size()),
                                  data.empty() ? &none : data.data(), &written),
              S_OK);
    ASSERT_EQ(written, data.size());
    ASSERT_EQ(wave.CloseWave(), S_OK);
    EXPECT_EQ(wave.LastError().kind, WaveErrorKind::None);
}

// Counts the entries of /proc/self/fd, which is Linux only. Only the difference between two counts
// is used, so the counts just need to be taken the same way.
int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// fileBytes is 56 plus the data plus a pad byte for odd data. riffSize is fileBytes less 8.
struct LayoutCase {
    const char* name;
    std::uint32_t dataBytes;
    std::size_t fileBytes;
    std::uint32_t riffSize;
};

// Lets gtest name a case by its name instead of printing its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class WaveWriterLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WaveWriterLayout, AFinishedFileHoldsTheHeaderTheDataAndAPadAfterOddData) {
    const LayoutCase& c = GetParam();
    test::ScratchDir dir;
    const std::string path = dir.File("out.wav");
    const Bytes data = test::Pattern(c.dataBytes, c.dataBytes);
    WriteWave(path, data);

    const Bytes file = test::ReadFileBytes(path);
    ASSERT_EQ(file.size(), c.fileBytes);
    EXPECT_EQ(test::Le32(file, 4), c.riffSize);
    // Ties the RIFF size to the real file length, independent of the table's riffSize column.
    EXPECT_EQ(test::Le32(file, 4), file.size() - 8) << "the RIFF size is the file length less 8";
    EXPECT_EQ(test::Le32(file, 44), 0u) << "fact value of a finished file";
    EXPECT_EQ(test::Le32(file, 52), c.dataBytes);
    EXPECT_EQ(file, ExpectedFinishedFile(data));
}

// One byte gives 56 + 1 + 1 pad = 58 bytes, with RIFF size 50. Two bytes need no pad and also give
// 58. 200001 bytes give 200001 + 56 + 1 = 200058.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveWriterLayout,
    ::testing::Values(LayoutCase{"no_data_gives_56_bytes", 0, 56, 48},
                      LayoutCase{"one_byte_gets_a_pad_byte", 1, 58, 50},
                      LayoutCase{"two_bytes", 2, 58, 50},
                      LayoutCase{"three_bytes_give_60_bytes", 3, 60, 52},
                      LayoutCase{"one_second_of_sound", 192000, 192056, 192048},
                      LayoutCase{"longer_than_the_io_buffer_and_odd", 200001, 200058, 200050}),
    [](const auto& info) { return std::string(info.param.name); });

// The header is checked against a literal byte table, so this test does not depend on
// ExpectedFinishedFile or the Put helpers.
TEST(WaveWriter, OneSecondOfSoundHasTheKnownHeaderBytes) {
    test::ScratchDir dir;
    const std::string path = dir.File("second.wav");
    WriteWave(path, Bytes(192000, 0));
    const Bytes expected{0x52, 0x49, 0x46, 0x46, 0x30, 0xEE, 0x02, 0x00, 0x57, 0x41, 0x56, 0x45,
                         0x66, 0x6D, 0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                         0x00, 0x77, 0x01, 0x00, 0x00, 0xEE, 0x02, 0x00, 0x02, 0x00, 0x10, 0x00,
                         0x66, 0x61, 0x63, 0x74, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x64, 0x61, 0x74, 0x61, 0x00, 0xEE, 0x02, 0x00};
    const Bytes file = test::ReadFileBytes(path);
    // Silence, all zero bytes, so only the header bytes can differ.
    ASSERT_EQ(file.size(), 56u + 192000u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 56), expected);
}

// Writes split into pieces of the given sizes (cycled), with a small I/O buffer.
struct SplitCase {
    const char* name;
    std::size_t bufferBytes;
    std::uint32_t dataBytes;
    // A zero entry makes a call of length zero, which must succeed and add nothing.
    std::vector<std::uint32_t> pieces;  // empty: one call with everything
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class WaveWriterSplit : public ::testing::TestWithParam<SplitCase> {};

// The data goes into the file in pieces over a small chunk-layer buffer. The result must match the
// file that one call would give.
TEST_P(WaveWriterSplit, BytesCrossBufferBoundariesInOrderAndAreCountedOnce) {
    const SplitCase& c = GetParam();
    // Set before OpenWave so that the file takes this size. Declared before the wave's block, so
    // the size still holds while the wave closes.
    test::ScopedBufferSize small(c.bufferBytes);
    test::ScratchDir dir;
    const std::string path = dir.File("split.wav");
    const Bytes data = test::Pattern(c.dataBytes, 7);
    {
        CRiffWaveFile wave;
        ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
        std::uint32_t offset = 0;
        std::size_t piece = 0;
        while (offset < c.dataBytes) {
            // Without pieces, one call takes all the data. Otherwise the next piece size is used,
            // cut to what remains. With {10000, 4097}, 300000 bytes take 14097-byte pairs until
            // the last piece is cut short.
            std::uint32_t length = c.dataBytes - offset;
            if (!c.pieces.empty()) {
                length = std::min(length, c.pieces[piece++ % c.pieces.size()]);
            }
            std::uint32_t written = 0;
            ASSERT_EQ(wave.WriteDataBytes(length, data.data() + offset, &written), S_OK);
            ASSERT_EQ(written, length);
            offset += length;
        }
        ASSERT_EQ(wave.CloseWave(), S_OK);
    }
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedFinishedFile(data));
}

// A 13-byte buffer is smaller than the 56-byte header, and a 1-byte buffer flushes at every byte.
// With 512-byte pieces over a 512-byte buffer, each call ends exactly on a boundary.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveWriterSplit,
    ::testing::Values(SplitCase{"one_call_over_many_small_buffers", 100, 100003, {}},
                      SplitCase{"one_call_over_one_byte_buffers", 1, 5001, {}},
                      SplitCase{"a_buffer_smaller_than_the_header", 13, 999, {}},
                      SplitCase{"pieces_of_buffer_size", 512, 10240, {512}},
                      SplitCase{"irregular_pieces", 64, 20001, {1, 63, 64, 65, 0, 200, 7}},
                      SplitCase{"pieces_larger_than_the_buffer", 4096, 300000, {10000, 4097}}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the file on disk before CloseWave, then again after it.
TEST(WaveWriter, UntilCloseWaveTheSizesAreZeroAndTheFactValueIsAllOnes) {
    test::ScopedBufferSize small(256);  // so that the header reaches the disk early
    test::ScratchDir dir;
    const std::string path = dir.File("open.wav");
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
    const Bytes data = test::Pattern(1000);
    std::uint32_t written = 0;
    ASSERT_EQ(wave.WriteDataBytes(1000, data.data(), &written), S_OK);

    // 56 + 1000 bytes were written through a 256-byte buffer, so at least the header is on disk.
    // How much of the data is on disk depends on the buffering.
    const Bytes early = test::ReadFileBytes(path);
    ASSERT_GE(early.size(), 56u);
    Bytes expected = ExpectedFinishedFile({});
    // Open-state header: the RIFF size (offset 4) and the data size (offset 52) are still 0, and
    // the fact value (offset 44) is 0xFFFFFFFF.
    for (std::size_t at : {4u, 52u}) {
        expected[at] = expected[at + 1] = expected[at + 2] = expected[at + 3] = 0;
    }
    expected[44] = expected[45] = expected[46] = expected[47] = 0xFF;
    EXPECT_EQ(Bytes(early.begin(), early.begin() + 56), expected);
    // Only the data bytes that reached the disk are compared, against the start of the data.
    EXPECT_TRUE(std::equal(early.begin() + 56, early.end(), data.begin()))
        << "the data so far, in order";

    ASSERT_EQ(wave.CloseWave(), S_OK);
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedFinishedFile(data));
}

TEST(WaveWriter, ALengthOfZeroStoresNothingAndCountsZero) {
    test::ScratchDir dir;
    const std::string path = dir.File("zero.wav");
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
    const std::uint8_t byte = 0x7F;
    // Set to 99, so the test sees that a length of zero still stores 0 as the count.
    std::uint32_t written = 99;
    EXPECT_EQ(wave.WriteDataBytes(0, &byte, &written), S_OK);
    EXPECT_EQ(written, 0u);
    ASSERT_EQ(wave.CloseWave(), S_OK);
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedFinishedFile({}));
}

// The old file of 5000 bytes is longer than the new one. An exact match shows that it was
// truncated and not overwritten in place.
TEST(WaveWriter, AnExistingFileIsReplaced) {
    test::ScratchDir dir;
    const std::string path = dir.File("old.wav");
    test::WriteFileBytes(path, test::Pattern(5000));
    const Bytes data{1, 2, 3, 4};
    WriteWave(path, data);
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedFinishedFile(data));
}

TEST(WaveWriter, ASecondCloseWaveIsRefusedAndLeavesTheFileAsItWas) {
    test::ScratchDir dir;
    const std::string path = dir.File("twice.wav");
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
    const Bytes data = test::Pattern(11);
    std::uint32_t written = 0;
    ASSERT_EQ(wave.WriteDataBytes(11, data.data(), &written), S_OK);
    ASSERT_EQ(wave.CloseWave(), S_OK);
    EXPECT_FALSE(wave.IsOpen());
    // Taken after the first close, so the refused calls below can be shown to change nothing on
    // disk.
    const Bytes finished = test::ReadFileBytes(path);
    EXPECT_EQ(wave.CloseWave(), CO_E_NOTINITIALIZED);
    EXPECT_EQ(wave.LastError().kind, WaveErrorKind::NotOpen);
    EXPECT_EQ(wave.WriteDataBytes(11, data.data(), &written), CO_E_NOTINITIALIZED);
    EXPECT_EQ(test::ReadFileBytes(path), finished);
    EXPECT_EQ(finished, ExpectedFinishedFile(data));
}

TEST(WaveWriter, AFolderThatDoesNotExistFailsTheOpenAndCreatesNothing) {
    test::ScratchDir dir;
    const std::string path = dir.File("missing/out.wav");
    CRiffWaveFile wave;
    // The open fails with E_FAIL and the system's reason, and no file is left behind.
    EXPECT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), E_FAIL);
    EXPECT_EQ(wave.LastError().kind, WaveErrorKind::System);
    EXPECT_EQ(wave.LastError().Describe(), "No such file or directory");
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(path));

    const std::uint8_t byte = 0;
    std::uint32_t written = 77;
    EXPECT_EQ(wave.WriteDataBytes(1, &byte, &written), CO_E_NOTINITIALIZED);
    EXPECT_EQ(written, 77u) << "the count is not touched";
    EXPECT_EQ(wave.CloseWave(), CO_E_NOTINITIALIZED);
}

// A new object holds no file. A null pointer for the data or the count is not reported as
// E_INVALIDARG, and the count is left as it was.
TEST(WaveWriter, WithNoFileTheFileTestComesBeforeTheArgumentTest) {
    CRiffWaveFile wave;
    std::uint32_t written = 5;
    EXPECT_EQ(wave.WriteDataBytes(10, nullptr, &written), CO_E_NOTINITIALIZED);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(wave.WriteDataBytes(10, nullptr, nullptr), CO_E_NOTINITIALIZED);
    EXPECT_EQ(wave.CloseWave(), CO_E_NOTINITIALIZED) << "a new object holds no file";
    EXPECT_EQ(wave.EnterDataChunk(), CO_E_NOTINITIALIZED);
}

TEST(WaveWriter, NullArgumentsAreRefusedWithoutTouchingTheFile) {
    test::ScratchDir dir;
    const std::string path = dir.File("args.wav");
    CRiffWaveFile wave;
    // Each null argument fails before any file is made, as the exists check below shows.
    EXPECT_EQ(wave.OpenWave(nullptr, &kOutputWaveFormat, kWaveModeWrite), E_INVALIDARG);
    EXPECT_EQ(wave.LastError().kind, WaveErrorKind::InvalidArgument);
    EXPECT_EQ(wave.OpenWave(path.c_str(), nullptr, kWaveModeWrite), E_INVALIDARG);
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
    const std::uint8_t byte = 1;
    std::uint32_t written = 3;
    EXPECT_EQ(wave.WriteDataBytes(1, nullptr, &written), E_INVALIDARG);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(wave.WriteDataBytes(1, &byte, nullptr), E_INVALIDARG);
    std::uint8_t buffer[4];
    std::uint32_t bytesRead = 8;
    // Reading a file opened for writing fails, and the count is set to 0, not left at 8.
    EXPECT_EQ(wave.ReadDataBytes(buffer, &bytesRead), E_FAIL) << "the file is open for writing";
    EXPECT_EQ(bytesRead, 0u);
    ASSERT_EQ(wave.CloseWave(), S_OK);
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedFinishedFile({}));
}

// A second EnterDataChunk closes the first data chunk as it stands and writes a new "data" header
// after its 21 bytes. Only that last chunk gets its size at close.
TEST(WaveWriter, EnteringTheDataChunkAgainByHandStartsANewChunkAfterTheBytesSoFar) {
    test::ScopedBufferSize small(16);
    test::ScratchDir dir;
    const std::string path = dir.File("again.wav");
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
    const Bytes first = test::Pattern(21, 1);
    const Bytes second = test::Pattern(6, 2);
    std::uint32_t written = 0;
    ASSERT_EQ(wave.WriteDataBytes(21, first.data(), &written), S_OK);
    ASSERT_EQ(wave.EnterDataChunk(), S_OK);
    ASSERT_EQ(wave.WriteDataBytes(6, second.data(), &written), S_OK);
    ASSERT_EQ(wave.CloseWave(), S_OK);

    // The first data chunk keeps the size 0 that was written at open. ExpectedFinishedFile({})
    // supplies exactly that header.
    Bytes expected = ExpectedFinishedFile({});
    expected.insert(expected.end(), first.begin(), first.end());
    test::PutText(expected, "data");
    test::PutLe32(expected, 6);
    expected.insert(expected.end(), second.begin(), second.end());
    // 56 + 21 + 8 + 6 = 91 bytes, so the RIFF size is 83. That size is odd, so a pad byte follows,
    // which makes a 92-byte file. The first chunk's 21 odd bytes get no pad of their own.
    const std::uint32_t riffSize = static_cast<std::uint32_t>(expected.size() - 8);
    for (int i = 0; i < 4; ++i) {
        expected[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    }
    expected.push_back(0);  // the RIFF chunk's own data is odd now: its pad byte
    EXPECT_EQ(test::ReadFileBytes(path), expected)
        << "the first chunk keeps its bytes in place; only the last one is sized";
}

TEST(WaveWriter, ModeZeroWritesLikeWriteMode) {
    test::ScratchDir dir;
    const std::string path = dir.File("mode0.wav");
    CRiffWaveFile wave;
    // A mode of 0 opens for writing, like kWaveModeWrite.
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, 0), S_OK);
    const Bytes data{5, 6};
    std::uint32_t written = 0;
    ASSERT_EQ(wave.WriteDataBytes(2, data.data(), &written), S_OK);
    ASSERT_EQ(wave.CloseWave(), S_OK);
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedFinishedFile(data));
}

// The wave is never closed; its destructor must finish the header exactly as CloseWave would.
TEST(WaveWriter, DestructionFinishesAnOpenFile) {
    test::ScratchDir dir;
    const std::string path = dir.File("dtor.wav");
    const Bytes data = test::Pattern(33);
    {
        CRiffWaveFile wave;
        ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
        std::uint32_t written = 0;
        ASSERT_EQ(wave.WriteDataBytes(33, data.data(), &written), S_OK);
    }
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedFinishedFile(data));
}

TEST(WaveWriter, ANonPcmFormatIsWrittenWholeAndMovesTheLaterChunks) {
    struct FormatWithExtra {
        WaveFormatEx format;
        std::uint8_t extra[3];
    };
    // The format fields come in WaveFormatEx order, with tag 2 and cbSize 3. The three extra bytes
    // follow the record in memory, and the writer must copy them too.
    const FormatWithExtra record{{2, 1, 96000, 192000, 2, 16, 3}, {0xA1, 0xB2, 0xC3}};
    test::ScratchDir dir;
    const std::string path = dir.File("adpcm.wav");
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &record.format, kWaveModeWrite), S_OK);
    const Bytes data{1, 2};
    std::uint32_t written = 0;
    ASSERT_EQ(wave.WriteDataBytes(2, data.data(), &written), S_OK);
    ASSERT_EQ(wave.CloseWave(), S_OK);

    Bytes expected;
    test::PutText(expected, "RIFF");
    // "WAVE" 4, fmt header 8, fmt body 21 plus its pad byte 22, fact 12, data 8 + 2 = 10: a total
    // of 56.
    test::PutLe32(expected, 4 + 8 + 22 + 12 + 10);
    test::PutText(expected, "WAVEfmt ");
    // 21 is the 18-byte record plus the 3 extra bytes. An odd size, so the chunk is padded, and
    // every later chunk moves by 4 bytes.
    test::PutLe32(expected, 21);
    Bytes body = test::FormatBody(2, 1, 96000, 16);
    expected.insert(expected.end(), body.begin(), body.end());
    test::PutLe16(expected, 3);
    expected.insert(expected.end(), {0xA1, 0xB2, 0xC3, 0x00});  // extra bytes, pad byte
    test::PutText(expected, "fact");
    test::PutLe32(expected, 4);
    test::PutLe32(expected, 0);
    test::PutText(expected, "data");
    test::PutLe32(expected, 2);
    expected.insert(expected.end(), {1, 2});
    EXPECT_EQ(test::ReadFileBytes(path), expected);

    CRiffWaveFile reader;
    // In read mode, no format is passed in; the file's own format is read and copied.
    ASSERT_EQ(reader.OpenWave(path.c_str(), nullptr, kWaveModeRead), S_OK);
    ASSERT_EQ(reader.FormatCopySize(), 21u);
    EXPECT_EQ(reader.FormatRecord().cbSize, 3u);
    // The extra bytes come back from offset 18 of the copied format, right after the 18-byte
    // record.
    EXPECT_EQ(Bytes(reader.FormatCopy() + 18, reader.FormatCopy() + 21), (Bytes{0xA1, 0xB2, 0xC3}));
}

// /dev/full takes the open but fails every write to the disk with ENOSPC.
TEST(WaveWriterFailures, AFullDiskFailsTheWriteWithTheCountStoredAndTheReason) {
    test::ScopedBufferSize small(1000);
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave("/dev/full", &kOutputWaveFormat, kWaveModeWrite), S_OK);
    const Bytes data = test::Pattern(5000);
    std::uint32_t written = 0;
    EXPECT_EQ(wave.WriteDataBytes(5000, data.data(), &written), E_FAIL);
    // The 1000-byte buffer holds the 56 header bytes and 944 data bytes. Flushing it fails, and
    // the count reports those 944.
    EXPECT_EQ(written, 1000u - 56u) << "the bytes that fitted behind the header";
    EXPECT_EQ(wave.LastError().kind, WaveErrorKind::System);
    EXPECT_EQ(wave.LastError().Describe(), "No space left on device");
    // A failed write leaves the file open. The close tries again, fails with the same reason and
    // stores it.
    EXPECT_TRUE(wave.IsOpen());

    EXPECT_EQ(wave.CloseWave(), E_FAIL);
    EXPECT_EQ(wave.LastError().Describe(), "No space left on device");
}

TEST(WaveWriterFailures, AHeaderThatCannotBeWrittenFailsTheOpenAndClosesTheFile) {
    // The header can't stay in an 8-byte buffer, so the open flushes to /dev/full, fails and
    // releases the file.
    test::ScopedBufferSize tiny(8);  // the RIFF header alone overflows the buffer
    CRiffWaveFile wave;
    EXPECT_EQ(wave.OpenWave("/dev/full", &kOutputWaveFormat, kWaveModeWrite), E_FAIL);
    EXPECT_EQ(wave.LastError().Describe(), "No space left on device");
    EXPECT_FALSE(wave.IsOpen());
    const std::uint8_t byte = 0;
    std::uint32_t written = 6;
    EXPECT_EQ(wave.WriteDataBytes(1, &byte, &written), CO_E_NOTINITIALIZED);
    EXPECT_EQ(wave.CloseWave(), CO_E_NOTINITIALIZED);
}

// Unlike the open that fails on its header, this one keeps the file. Writes then fail with a count
// of 0, and the first close fails but releases the file.
TEST(WaveWriterFailures, ADataChunkThatCannotBeMadeLeavesTheFileOpenButUnwritable) {
    test::ScopedBufferSize small(50);  // 48 header bytes fit, the "data" header does not
    CRiffWaveFile wave;
    EXPECT_EQ(wave.OpenWave("/dev/full", &kOutputWaveFormat, kWaveModeWrite), E_FAIL);
    EXPECT_EQ(wave.LastError().Describe(), "No space left on device");
    EXPECT_TRUE(wave.IsOpen());
    const std::uint8_t byte = 0;
    std::uint32_t written = 6;
    EXPECT_EQ(wave.WriteDataBytes(1, &byte, &written), E_FAIL);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(wave.LastError().Describe(), "No space left on device");
    EXPECT_EQ(wave.CloseWave(), E_FAIL) << "the file cannot be finished";
    EXPECT_FALSE(wave.IsOpen()) << "but it is released";
    EXPECT_EQ(wave.CloseWave(), CO_E_NOTINITIALIZED);
}

// The default buffer holds the 59 bytes, so the failure shows only at close. That close releases
// the file even though it fails.
TEST(WaveWriterFailures, AFailingCloseIsReportedAndReleasesTheFile) {
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave("/dev/full", &kOutputWaveFormat, kWaveModeWrite), S_OK);
    const Bytes data = test::Pattern(3);
    std::uint32_t written = 0;
    ASSERT_EQ(wave.WriteDataBytes(3, data.data(), &written), S_OK) << "still in the buffer";
    EXPECT_EQ(wave.CloseWave(), E_FAIL);
    EXPECT_EQ(wave.LastError().kind, WaveErrorKind::System);
    EXPECT_EQ(wave.LastError().Describe(), "No space left on device");
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(wave.CloseWave(), CO_E_NOTINITIALIZED);
}

// Limits the size of files that this process may write, for the life of the object; writes past
// the limit fail with EFBIG ("File too large") instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
public:
    // SIGXFSZ is ignored first, so a write past the limit fails with EFBIG instead of ending the
    // process. Only the soft limit is lowered, and the hard one stays, so the destructor can raise
    // the soft limit again without privileges.
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Unlike the failed close at the 50-byte buffer, this first close fails but keeps the file. Writes
// then fail with a count of 0, and the second close gives up and releases it.
TEST(WaveWriterFailures, ACloseThatFailsPartWayKeepsTheFileUntilTheNextCloseReleasesIt) {
    test::ScratchDir dir;
    const std::string path = dir.File("limited.wav");
    // Taken before the block, so the count after it shows that the failed closes released every
    // descriptor.
    const int before = OpenDescriptorCount();
    {
        test::ScopedBufferSize small(100);
        ScopedFileSizeLimit limit(1000);
        CRiffWaveFile wave;
        ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
        // 56 + 950 bytes: every buffer up to offset 900 reaches the file, the last one is held.
        const Bytes data = test::Pattern(950);
        std::uint32_t written = 0;
        ASSERT_EQ(wave.WriteDataBytes(950, data.data(), &written), S_OK);
        // Rewriting the "data" size means leaving the last buffer, which cannot be written out.
        EXPECT_EQ(wave.CloseWave(), E_FAIL);
        EXPECT_EQ(wave.LastError().kind, WaveErrorKind::System);
        EXPECT_EQ(wave.LastError().Describe(), "File too large");
        EXPECT_TRUE(wave.IsOpen()) << "a close that fails part way keeps the file";
        EXPECT_EQ(wave.WriteDataBytes(950, data.data(), &written), E_FAIL);
        EXPECT_EQ(written, 0u);

        EXPECT_EQ(wave.CloseWave(), E_FAIL) << "the file cannot be finished";
        EXPECT_EQ(wave.LastError().Describe(), "File too large");
        EXPECT_FALSE(wave.IsOpen());
        EXPECT_EQ(wave.CloseWave(), CO_E_NOTINITIALIZED);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
    // The limit held: nothing was written past 1000 bytes.
    EXPECT_LE(test::ReadFileBytes(path).size(), 1000u) << "nothing past the limit";
}

// Three objects are left without a successful close: a write failed on /dev/full, a second open
// without a close, and a read open that failed at the data chunk. Destroying each one must release
// its descriptor.
TEST(WaveWriterFailures, NoDescriptorOutlivesTheObjectOnAnyPath) {
    test::ScratchDir dir;
    const int before = OpenDescriptorCount();
    const Bytes data = test::Pattern(5000);
    {
        test::ScopedBufferSize small(100);
        CRiffWaveFile full;  // fails mid-write, never closed by the caller
        ASSERT_EQ(full.OpenWave("/dev/full", &kOutputWaveFormat, kWaveModeWrite), S_OK);
        std::uint32_t written = 0;
        EXPECT_EQ(full.WriteDataBytes(5000, data.data(), &written), E_FAIL);
    }
    {
        CRiffWaveFile open;  // open, never closed by the caller
        ASSERT_EQ(open.OpenWave(dir.File("a.wav").c_str(), &kOutputWaveFormat, kWaveModeWrite),
                  S_OK);
        ASSERT_EQ(open.OpenWave(dir.File("b.wav").c_str(), &kOutputWaveFormat, kWaveModeWrite),
                  S_OK)
            << "a second open releases the first file";
    }
    {
        CRiffWaveFile reading;  // read mode, open failed at the data chunk
        // A RIFF file with a fmt chunk and no data chunk: the read open fails there but keeps the
        // file, as IsOpen shows.
        test::WriteFileBytes(
            dir.File("nodata.wav"),
            test::RiffBuilder().Chunk("fmt ", test::FormatBody(1, 1, 8000, 16)).Build());
        EXPECT_EQ(reading.OpenWave(dir.File("nodata.wav").c_str(), nullptr, kWaveModeRead), E_FAIL);
        EXPECT_TRUE(reading.IsOpen());
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(WaveWriterFailures, APathUnderAFileFailsWithTheSystemsReason) {
    test::ScratchDir dir;
    const std::string plain = dir.File("plain");
    test::WriteFileBytes(plain, Bytes{1});
    CRiffWaveFile wave;
    // A regular file used as a folder fails with ENOTDIR, and its text is reported.
    EXPECT_EQ(wave.OpenWave((plain + "/out.wav").c_str(), &kOutputWaveFormat, kWaveModeWrite),
              E_FAIL);
    EXPECT_EQ(wave.LastError().Describe(), "Not a directory");
}

TEST(WaveWriterFailures, AFolderWithoutWritePermissionFailsWithTheSystemsReason) {
    // Root ignores the folder's permissions, so the open would succeed.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: permissions do not stop this process";
    }
    test::ScratchDir dir;
    // Read and search only: the folder can be listed, but no file can be made in it.
    std::filesystem::permissions(
        dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    CRiffWaveFile wave;
    EXPECT_EQ(wave.OpenWave(dir.File("out.wav").c_str(), &kOutputWaveFormat, kWaveModeWrite),
              E_FAIL);
    EXPECT_EQ(wave.LastError().Describe(), "Permission denied");
    // The EXPECTs above don't stop the test, so this line runs even when they fail, and the folder
    // gets its owner permissions back.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace brimsol
