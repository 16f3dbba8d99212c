// Reading wave files: hand-built files for each well-formed and malformed layout, the format copy,
// the read cap of kMaxWaveReadBytes, and the reason kept for every failure.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include <sys/stat.h>

#include "WaveTestSupport.h"
#include "wave/RiffWaveFile.h"

namespace brimsol {
namespace {

using test::Bytes;
using test::RiffBuilder;

// Appends b to a (taken by value) and returns the result.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 16-byte PCM "fmt " body: tag 1, one channel, 96000 Hz, 16 bits.
Bytes Pcm16Mono() {
    return test::FormatBody(1, 1, 96000, 16);
}

// The expected format copy: the 16 bytes, cbSize, extra bytes.
Bytes FormatCopyOf(const Bytes& sixteen, const Bytes& extra) {
    // Only the first 16 bytes are kept, so a body that already ends in a cbSize has it replaced by
    // the length of `extra`.
    Bytes copy(sixteen.begin(), sixteen.begin() + 16);
    // With no extra bytes this writes cbSize 0, giving an 18-byte copy.
    test::PutLe16(copy, static_cast<std::uint16_t>(extra.size()));
    return Concat(copy, extra);
}

// 21 bytes, so the data chunk needs a pad byte after it, which puts pad handling into every case
// that uses it.
const Bytes kData = test::Pattern(21, 4);  // odd on purpose

// One file layout together with everything the reader should report for it.
struct ReaderCase {
    const char* name;
    Bytes file;
    // What OpenWave is expected to return.
    HRESULT openResult;
    WaveErrorKind openKind;     // LastError after OpenWave
    bool staysOpen;             // after the open
    Bytes formatCopy;           // expected when the open parsed the header
    std::optional<Bytes> data;  // expected from ReadDataBytes, when it succeeds
    // LastError after a failing ReadDataBytes; only checked when `data` is empty and the file
    // stayed open.
    WaveErrorKind readKind = WaveErrorKind::None;
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class WaveReaderFiles : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(WaveReaderFiles, EachLayoutOpensAndReadsAsItShouldOrFailsWithItsReason) {
    const ReaderCase& c = GetParam();
    // Each layout is read twice: with a 3-byte I/O buffer, so chunk ids, lengths and fields
    // straddle refills, and with the default size.
    for (std::size_t ioBuffer : {std::size_t{3}, std::size_t{ChunkFile::kDefaultBufferSize}}) {
        SCOPED_TRACE(ioBuffer);
        // Sets the ChunkFile buffer size used for this pass.
        test::ScopedBufferSize size(ioBuffer);
        test::ScratchDir dir;
        const std::string path = dir.File("in.wav");
        test::WriteFileBytes(path, c.file);

        CRiffWaveFile wave;
        EXPECT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeRead), c.openResult);
        EXPECT_EQ(wave.LastError().kind, c.openKind) << wave.LastError().Describe();
        EXPECT_EQ(wave.IsOpen(), c.staysOpen);
        // An empty expected copy means the header never got parsed; then the reader keeps no copy
        // at all, not even an empty one.
        if (c.formatCopy.empty()) {
            EXPECT_EQ(wave.FormatCopy(), nullptr);
            EXPECT_EQ(wave.FormatCopySize(), 0u);
        } else {
            ASSERT_NE(wave.FormatCopy(), nullptr);
            EXPECT_EQ(Bytes(wave.FormatCopy(), wave.FormatCopy() + wave.FormatCopySize()),
                      c.formatCopy);
        }

        Bytes buffer(kMaxWaveReadBytes);
        // 4242 is a sentinel that shows whether ReadDataBytes wrote the count.
        std::uint32_t bytesRead = 4242;
        const HRESULT read = wave.ReadDataBytes(buffer.data(), &bytesRead);
        // Three outcomes: no open file, a read that returns the whole data chunk, or a read that
        // fails with a reason. The no_data_chunk case stays open even though OpenWave returned
        // E_FAIL, so it takes the last branch.
        if (!c.staysOpen) {
            EXPECT_EQ(read, CO_E_NOTINITIALIZED);
            EXPECT_EQ(bytesRead, 4242u) << "the count is not touched without a file";
        } else if (c.data) {
            EXPECT_EQ(read, S_OK);
            ASSERT_EQ(bytesRead, c.data->size());
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + bytesRead), *c.data);
            // The whole chunk is used up by that one read.
            EXPECT_EQ(wave.RemainingDataBytes(), 0u);
        } else {
            EXPECT_EQ(read, E_FAIL);
            EXPECT_EQ(bytesRead, 0u) << "no count of bytes that are not all there";
            EXPECT_EQ(wave.LastError().kind, c.readKind) << wave.LastError().Describe();
        }
        // Closing succeeds after every case, including the failed opens.
        EXPECT_EQ(wave.CloseWave(), S_OK);
        EXPECT_FALSE(wave.IsOpen());
    }
}

// A tag-3 body of 18 bytes whose cbSize is 0.
Bytes Tag3Fmt18() {
    return Concat(test::FormatBody(3, 1, 48000, 32), Bytes{0, 0});
}

// A tag-2 body with 4 bits per sample, cbSize 32 and 32 extra bytes: 16 + 2 + 32 = 50 bytes, which
// is also the expected copy unchanged.
Bytes Tag2Fmt50() {
    Bytes body = test::FormatBody(2, 1, 22050, 4);
    test::PutLe16(body, 32);
    return Concat(body, test::Pattern(32, 9));
}

// A LIST body of n bytes beginning "INFO"; an odd n makes the chunk need a pad byte.
Bytes OddList(std::size_t n) {
    Bytes b;
    test::PutText(b, "INFO");
    return Concat(b, test::Pattern(n - 4, static_cast<std::uint32_t>(n)));
}

// A non-PCM "fmt " chunk of exactly 16 bytes: its extra size comes from the next two bytes of
// the file, here the first two bytes of a chunk id 0x00 0x00 'x' 'x' (an extra size of 0).
Bytes ShortNonPcmFile() {
    // These bytes form a chunk with id 0 0 'x' 'x', length 2 and body 7 7. The data chunk after it
    // is only found if the two borrowed bytes are still read as the start of this chunk's id.
    Bytes odd;
    odd.insert(odd.end(), {0, 0, 'x', 'x'});
    test::PutLe32(odd, 2);
    odd.insert(odd.end(), {7, 7});
    return RiffBuilder()
        .Chunk("fmt ", test::FormatBody(3, 1, 8000, 32))
        .Raw(odd)
        .Chunk("data", kData)
        .Build();
}

// The extra size of a non-PCM 16-byte "fmt " chunk, taken from "da" of the "data" id that
// follows, asks for more bytes than the file holds.
Bytes ShortNonPcmCutFile() {
    // 'd' is 0x64 and 'a' is 0x61, so the borrowed little-endian extra size is 0x6164 = 24932
    // bytes, far more than the file holds.
    return RiffBuilder()
        .Chunk("fmt ", test::FormatBody(3, 1, 8000, 32))
        .Chunk("data", kData)
        .Build();
}

// Drops the last n bytes, so the headers claim more than the file holds.
Bytes TruncatedBy(Bytes b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
}

// The plain layout: the PCM fmt chunk, then the 21-byte data chunk with its pad byte.
const Bytes kWellFormed = RiffBuilder().Chunk("fmt ", Pcm16Mono()).Chunk("data", kData).Build();

// Successes come first, then failures. A failure found while looking for or reading the data chunk
// leaves the file open with its format copy. A failure before the format is parsed (bad RIFF
// header, missing, short or cut-off fmt chunk) leaves it closed with no copy.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveReaderFiles,
    ::testing::Values(
        ReaderCase{"fmt_then_data", kWellFormed, S_OK, WaveErrorKind::None, true,
                   FormatCopyOf(Pcm16Mono(), {}), kData},
        ReaderCase{"data_before_fmt",
                   RiffBuilder().Chunk("data", kData).Chunk("fmt ", Pcm16Mono()).Build(), S_OK,
                   WaveErrorKind::None, true, FormatCopyOf(Pcm16Mono(), {}), kData},
        ReaderCase{"odd_LIST_chunks_with_pad_before_fmt_and_before_data",
                   RiffBuilder()
                       .Chunk("LIST", OddList(7))
                       .Chunk("fmt ", Pcm16Mono())
                       .Chunk("LIST", OddList(9))
                       .Chunk("data", kData)
                       .Build(),
                   S_OK, WaveErrorKind::None, true, FormatCopyOf(Pcm16Mono(), {}), kData},
        ReaderCase{"pcm_fmt_of_18_bytes_has_cbSize_0",
                   RiffBuilder()
                       .Chunk("fmt ", Concat(Pcm16Mono(), Bytes{0x34, 0x12}))
                       .Chunk("data", kData)
                       .Build(),
                   S_OK, WaveErrorKind::None, true, FormatCopyOf(Pcm16Mono(), {}), kData},
        ReaderCase{"tag_3_with_extra_size_0_gives_18_bytes",
                   RiffBuilder().Chunk("fmt ", Tag3Fmt18()).Chunk("data", kData).Build(), S_OK,
                   WaveErrorKind::None, true, FormatCopyOf(Tag3Fmt18(), {}), kData},
        ReaderCase{"tag_2_with_extra_size_32_gives_50_bytes",
                   RiffBuilder().Chunk("fmt ", Tag2Fmt50()).Chunk("data", kData).Build(), S_OK,
                   WaveErrorKind::None, true, Tag2Fmt50(), kData},
        ReaderCase{"non_pcm_fmt_of_16_bytes_takes_its_extra_size_from_the_next_bytes",
                   ShortNonPcmFile(), S_OK, WaveErrorKind::None, true,
                   FormatCopyOf(test::FormatBody(3, 1, 8000, 32), {}), kData},
        ReaderCase{"stereo_8_bit_data_comes_back_unchanged",
                   RiffBuilder()
                       .Chunk("fmt ", test::FormatBody(1, 2, 11025, 8))
                       .Chunk("data", Bytes{0x80, 0x7F, 0x00, 0xFF, 0x01})
                       .Build(),
                   S_OK, WaveErrorKind::None, true,
                   FormatCopyOf(test::FormatBody(1, 2, 11025, 8), {}),
                   Bytes{0x80, 0x7F, 0x00, 0xFF, 0x01}},
        ReaderCase{"empty_data_chunk_reads_zero_bytes",
                   RiffBuilder().Chunk("fmt ", Pcm16Mono()).Chunk("data", {}).Build(), S_OK,
                   WaveErrorKind::None, true, FormatCopyOf(Pcm16Mono(), {}), Bytes{}},
        ReaderCase{"odd_data_at_the_end_without_its_pad_byte", TruncatedBy(kWellFormed, 1), S_OK,
                   WaveErrorKind::None, true, FormatCopyOf(Pcm16Mono(), {}), kData},
        // Failures.
        ReaderCase{"data_chunk_longer_than_the_file",
                   RiffBuilder()
                       .Chunk("fmt ", Pcm16Mono())
                       .ChunkClaiming("data", 5000, test::Pattern(100))
                       .Build(),
                   S_OK, WaveErrorKind::None, true, FormatCopyOf(Pcm16Mono(), {}), std::nullopt,
                   WaveErrorKind::DataPastEnd},
        ReaderCase{"no_data_chunk", RiffBuilder().Chunk("fmt ", Pcm16Mono()).Build(), E_FAIL,
                   WaveErrorKind::NoDataChunk, true, FormatCopyOf(Pcm16Mono(), {}), std::nullopt,
                   WaveErrorKind::NoDataChunk},
        ReaderCase{"data_chunk_after_the_end_of_the_riff_chunk",
                   Concat(RiffBuilder().Chunk("fmt ", Pcm16Mono()).Build(),
                          Bytes{'d', 'a', 't', 'a', 2, 0, 0, 0, 1, 2}),
                   E_FAIL, WaveErrorKind::NoDataChunk, true, FormatCopyOf(Pcm16Mono(), {}),
                   std::nullopt, WaveErrorKind::NoDataChunk},
        ReaderCase{
            "fmt_of_14_bytes",
            RiffBuilder().Chunk("fmt ", TruncatedBy(Pcm16Mono(), 2)).Chunk("data", kData).Build(),
            E_FAIL,
            WaveErrorKind::NoFormatChunk,
            false,
            {},
            std::nullopt},
        ReaderCase{"no_fmt_chunk",
                   RiffBuilder().Chunk("data", kData).Build(),
                   E_FAIL,
                   WaveErrorKind::NoFormatChunk,
                   false,
                   {},
                   std::nullopt},
        ReaderCase{"fmt_chunk_outside_the_riff_chunk",
                   Concat(RiffBuilder().Chunk("data", kData).Build(),
                          RiffBuilder().Chunk("fmt ", Pcm16Mono()).Build()),
                   E_FAIL,
                   WaveErrorKind::NoFormatChunk,
                   false,
                   {},
                   std::nullopt},
        ReaderCase{"fmt_cut_short_by_the_end_of_the_file",
                   TruncatedBy(RiffBuilder().Chunk("fmt ", Pcm16Mono()).Build(), 6),
                   E_FAIL,
                   WaveErrorKind::NoFormatChunk,
                   false,
                   {},
                   std::nullopt},
        ReaderCase{"extra_format_bytes_cut_short",
                   TruncatedBy(RiffBuilder().Chunk("fmt ", Tag2Fmt50()).Build(), 10),
                   E_FAIL,
                   WaveErrorKind::NoFormatChunk,
                   false,
                   {},
                   std::nullopt},
        ReaderCase{"non_pcm_fmt_of_16_bytes_whose_borrowed_extra_size_is_too_large",
                   ShortNonPcmCutFile(),
                   E_FAIL,
                   WaveErrorKind::NoFormatChunk,
                   false,
                   {},
                   std::nullopt},
        ReaderCase{"another_form_type",
                   RiffBuilder().Chunk("fmt ", Pcm16Mono()).Build("RIFF", "AVI "),
                   E_FAIL,
                   WaveErrorKind::NotRiffWave,
                   false,
                   {},
                   std::nullopt},
        ReaderCase{
            "another_chunk_first",
            RiffBuilder().Chunk("fmt ", Pcm16Mono()).Chunk("data", kData).Build("LIST", "WAVE"),
            E_FAIL,
            WaveErrorKind::NotRiffWave,
            false,
            {},
            std::nullopt},
        ReaderCase{"big_endian_rifx",
                   RiffBuilder().Chunk("fmt ", Pcm16Mono()).Build("RIFX", "WAVE"),
                   E_FAIL,
                   WaveErrorKind::NotRiffWave,
                   false,
                   {},
                   std::nullopt},
        ReaderCase{
            "empty_file", Bytes{}, E_FAIL, WaveErrorKind::NotRiffWave, false, {}, std::nullopt},
        ReaderCase{"riff_header_without_form_type",
                   Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'},
                   E_FAIL,
                   WaveErrorKind::NotRiffWave,
                   false,
                   {},
                   std::nullopt},
        ReaderCase{"text_file",
                   Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
                   E_FAIL,
                   WaveErrorKind::NotRiffWave,
                   false,
                   {},
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes a finished output file holding `data` with the writer.
void WriteOutputFile(const std::string& path, const Bytes& data) {
    // A failed ASSERT here returns only from this helper, not from the calling test.
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
    std::uint32_t written = 0;
    ASSERT_EQ(wave.WriteDataBytes(static_cast<std::uint32_t>(data.size()), data.data(), &written),
              S_OK);
    ASSERT_EQ(wave.CloseWave(), S_OK);
}

// Reads back a file the writer made and checks the 18-byte copy field by field against
// kOutputWaveFormat.
TEST(WaveReader, AWrittenFileOfTenThousandBytesReadsBackWithTheOutputFormat) {
    test::ScratchDir dir;
    const std::string path = dir.File("ten.wav");
    const Bytes data = test::Pattern(10000, 10);
    WriteOutputFile(path, data);

    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeRead), S_OK);
    // Tag 1, 1 channel, 96000 Hz, 192000 bytes per second (96000 × 2), block align 2, 16 bits,
    // cbSize 0.
    Bytes expectedCopy;
    test::PutLe16(expectedCopy, 1);
    test::PutLe16(expectedCopy, 1);
    test::PutLe32(expectedCopy, 96000);
    test::PutLe32(expectedCopy, 192000);
    test::PutLe16(expectedCopy, 2);
    test::PutLe16(expectedCopy, 16);
    test::PutLe16(expectedCopy, 0);
    ASSERT_EQ(wave.FormatCopySize(), 18u);
    EXPECT_EQ(Bytes(wave.FormatCopy(), wave.FormatCopy() + 18), expectedCopy);
    const WaveFormatEx record = wave.FormatRecord();
    EXPECT_EQ(record.wFormatTag, kOutputWaveFormat.wFormatTag);
    EXPECT_EQ(record.nChannels, kOutputWaveFormat.nChannels);
    EXPECT_EQ(record.nSamplesPerSec, kOutputWaveFormat.nSamplesPerSec);
    EXPECT_EQ(record.nAvgBytesPerSec, kOutputWaveFormat.nAvgBytesPerSec);
    EXPECT_EQ(record.nBlockAlign, kOutputWaveFormat.nBlockAlign);
    EXPECT_EQ(record.wBitsPerSample, kOutputWaveFormat.wBitsPerSample);
    EXPECT_EQ(record.cbSize, kOutputWaveFormat.cbSize);
    // Before any read, the remaining count is the whole data chunk.
    EXPECT_EQ(wave.RemainingDataBytes(), 10000u);

    Bytes buffer(kMaxWaveReadBytes);
    std::uint32_t bytesRead = 0;
    ASSERT_EQ(wave.ReadDataBytes(buffer.data(), &bytesRead), S_OK);
    ASSERT_EQ(bytesRead, 10000u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 10000), data);
}

// kMaxWaveReadBytes + 1000 bytes take three reads: one full cap, then the 1000 left, then zero.
TEST(WaveReader, ADataChunkLongerThanTheCapIsReadInPiecesOfAtMostTheCap) {
    test::ScratchDir dir;
    const std::string path = dir.File("long.wav");
    const Bytes data = test::Pattern(kMaxWaveReadBytes + 1000, 11);
    WriteOutputFile(path, data);

    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), &kOutputWaveFormat, kWaveModeRead), S_OK);
    Bytes buffer(kMaxWaveReadBytes);
    std::uint32_t bytesRead = 0;
    ASSERT_EQ(wave.ReadDataBytes(buffer.data(), &bytesRead), S_OK);
    ASSERT_EQ(bytesRead, kMaxWaveReadBytes);
    // The buffer holds exactly kMaxWaveReadBytes, so this compares the whole first piece.
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin()));
    EXPECT_EQ(wave.RemainingDataBytes(), 1000u);

    ASSERT_EQ(wave.ReadDataBytes(buffer.data(), &bytesRead), S_OK);
    ASSERT_EQ(bytesRead, 1000u);
    EXPECT_TRUE(
        std::equal(buffer.begin(), buffer.begin() + 1000, data.begin() + kMaxWaveReadBytes));

    // At the end of the data the read still succeeds and sets the count to 0, unlike the no-file
    // case, which leaves the count alone.
    bytesRead = 55;
    EXPECT_EQ(wave.ReadDataBytes(buffer.data(), &bytesRead), S_OK);
    EXPECT_EQ(bytesRead, 0u);
}

// The data chunk claims kMaxWaveReadBytes + 7 bytes but only 300 follow.
TEST(WaveReader, AClaimLongerThanTheFileFailsAndCountsNothingAndLowersTheRemainder) {
    test::ScratchDir dir;
    const std::string path = dir.File("claim.wav");
    test::WriteFileBytes(path, RiffBuilder()
                                   .Chunk("fmt ", Pcm16Mono())
                                   .ChunkClaiming("data", kMaxWaveReadBytes + 7, test::Pattern(300))
                                   .Build());
    CRiffWaveFile wave;
    // Read mode accepts a null format.
    ASSERT_EQ(wave.OpenWave(path.c_str(), nullptr, kWaveModeRead), S_OK);
    Bytes buffer(kMaxWaveReadBytes);
    std::uint32_t bytesRead = 9;
    EXPECT_EQ(wave.ReadDataBytes(buffer.data(), &bytesRead), E_FAIL);
    EXPECT_EQ(bytesRead, 0u);
    EXPECT_EQ(wave.LastError().Describe(), "the data chunk is longer than the file");
    // (kMaxWaveReadBytes + 7) − kMaxWaveReadBytes = 7: the capped amount is taken off the
    // remainder even though the copy then failed.
    EXPECT_EQ(wave.RemainingDataBytes(), 7u) << "the count was lowered before the copy";
}

// The System kind carries the operating system's text for the error.
TEST(WaveReader, ANameThatNamesNoFileFailsWithTheSystemsReason) {
    test::ScratchDir dir;
    CRiffWaveFile wave;
    EXPECT_EQ(wave.OpenWave(dir.File("absent.wav").c_str(), nullptr, kWaveModeRead), E_FAIL);
    EXPECT_EQ(wave.LastError().kind, WaveErrorKind::System);
    EXPECT_EQ(wave.LastError().Describe(), "No such file or directory");
    EXPECT_FALSE(wave.IsOpen());
    EXPECT_EQ(wave.CloseWave(), S_OK) << "read mode: closing always succeeds";
}

// Opening a directory for reading fails with the system's "Is a directory".
TEST(WaveReader, AFolderGivenAsTheNameFailsWithTheSystemsReason) {
    test::ScratchDir dir;
    CRiffWaveFile wave;
    EXPECT_EQ(wave.OpenWave(dir.Path().c_str(), nullptr, kWaveModeRead), E_FAIL);
    EXPECT_EQ(wave.LastError().Describe(), "Is a directory");
    EXPECT_FALSE(wave.IsOpen());
}

// A FIFO with no writer would block a plain open for reading. The test asks only for some failure
// with a reason, not a particular one.
TEST(WaveReader, AFifoWithNoWriterFailsAtOnceInsteadOfWaitingForOne) {
    test::ScratchDir dir;
    const std::string fifo = dir.File("pipe.wav");
    // Owner read and write only.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CRiffWaveFile wave;
    EXPECT_EQ(wave.OpenWave(fifo.c_str(), nullptr, kWaveModeRead), E_FAIL);
    EXPECT_NE(wave.LastError().kind, WaveErrorKind::None);
    EXPECT_FALSE(wave.LastError().Describe().empty());
    EXPECT_FALSE(wave.IsOpen());
}

// A null name fails with E_INVALIDARG, yet the mode is still recorded, which decides which branch
// CloseWave takes.
TEST(WaveReader, ANullNameIsRefusedButStillSetsReadMode) {
    CRiffWaveFile wave;
    EXPECT_EQ(wave.OpenWave(nullptr, &kOutputWaveFormat, kWaveModeRead), E_INVALIDARG);
    EXPECT_EQ(wave.LastError().kind, WaveErrorKind::InvalidArgument);
    EXPECT_FALSE(wave.IsOpen());
    // Read mode was stored: the read branch of CloseWave answers.
    EXPECT_EQ(wave.CloseWave(), S_OK);
}

// After closing, the format copy stays, while reads return CO_E_NOTINITIALIZED and leave the count
// alone.
TEST(WaveReader, CloseWaveTwiceSucceedsBothTimesAndKeepsTheFormatCopy) {
    test::ScratchDir dir;
    const std::string path = dir.File("twice.wav");
    test::WriteFileBytes(path, kWellFormed);
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), nullptr, kWaveModeRead), S_OK);
    EXPECT_EQ(wave.CloseWave(), S_OK);
    EXPECT_EQ(wave.CloseWave(), S_OK);
    EXPECT_EQ(wave.FormatCopySize(), 18u);
    Bytes buffer(kMaxWaveReadBytes);
    std::uint32_t bytesRead = 3;
    EXPECT_EQ(wave.ReadDataBytes(buffer.data(), &bytesRead), CO_E_NOTINITIALIZED);
    EXPECT_EQ(bytesRead, 3u);
}

// Argument checks come before any byte is consumed, so a refused call leaves the position where it
// was.
TEST(WaveReader, NullBuffersAreRefusedWithTheCountUntouched) {
    test::ScratchDir dir;
    const std::string path = dir.File("args.wav");
    test::WriteFileBytes(path, kWellFormed);
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), nullptr, kWaveModeRead), S_OK);
    std::uint32_t bytesRead = 3;
    EXPECT_EQ(wave.ReadDataBytes(nullptr, &bytesRead), E_INVALIDARG);
    EXPECT_EQ(bytesRead, 3u);
    Bytes buffer(kMaxWaveReadBytes);
    EXPECT_EQ(wave.ReadDataBytes(buffer.data(), nullptr), E_INVALIDARG);
    // All 21 bytes of kData are still waiting.
    EXPECT_EQ(wave.RemainingDataBytes(), kData.size()) << "nothing consumed";
    const std::uint8_t byte = 0;
    std::uint32_t written = 4;
    // Writing to a file opened for reading fails, zeroes the count, and leaves the file byte for
    // byte as it was.
    EXPECT_EQ(wave.WriteDataBytes(1, &byte, &written), E_FAIL) << "the file is open for reading";
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(test::ReadFileBytes(path), kWellFormed);
}

// The copy follows each open: 50 bytes, then 18, then none after an open that fails.
TEST(WaveReader, OpeningAnotherFileReplacesTheFormatCopy) {
    test::ScratchDir dir;
    const std::string first = dir.File("first.wav");
    const std::string second = dir.File("second.wav");
    test::WriteFileBytes(first,
                         RiffBuilder().Chunk("fmt ", Tag2Fmt50()).Chunk("data", kData).Build());
    test::WriteFileBytes(second, kWellFormed);
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(first.c_str(), nullptr, kWaveModeRead), S_OK);
    EXPECT_EQ(wave.FormatCopySize(), 50u);
    ASSERT_EQ(wave.CloseWave(), S_OK);
    ASSERT_EQ(wave.OpenWave(second.c_str(), nullptr, kWaveModeRead), S_OK);
    EXPECT_EQ(wave.FormatCopySize(), 18u);
    EXPECT_EQ(wave.OpenWave(dir.File("none.wav").c_str(), nullptr, kWaveModeRead), E_FAIL);
    EXPECT_EQ(wave.FormatCopy(), nullptr) << "a failed open for reading releases the old copy";
}

TEST(WaveReader, ReadingResumesWhereTheLastReadStoppedWithinTheBuffer) {
    // Two reads separated by other activity on the same object share the layer's buffer state.
    test::ScopedBufferSize small(10);
    test::ScratchDir dir;
    const std::string path = dir.File("resume.wav");
    const Bytes data = test::Pattern(kMaxWaveReadBytes + 5, 12);
    WriteOutputFile(path, data);
    CRiffWaveFile wave;
    ASSERT_EQ(wave.OpenWave(path.c_str(), nullptr, kWaveModeRead), S_OK);
    Bytes buffer(kMaxWaveReadBytes);
    std::uint32_t bytesRead = 0;
    ASSERT_EQ(wave.ReadDataBytes(buffer.data(), &bytesRead), S_OK);
    ASSERT_EQ(wave.ReadDataBytes(buffer.data(), &bytesRead), S_OK);
    ASSERT_EQ(bytesRead, 5u);
    // The second read returns the last 5 bytes of the data.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5), Bytes(data.end() - 5, data.end()));
}

// System errors describe themselves with their stored text; every other kind has a fixed phrase.
TEST(WaveErrorText, DescribeGivesAPhraseForEachReason) {
    const struct {
        WaveError error;
        const char* text;
    } cases[] = {
        {{WaveErrorKind::NotRiffWave, ""}, "not a RIFF WAVE file"},
        {{WaveErrorKind::NoFormatChunk, ""}, "no \"fmt \" chunk"},
        {{WaveErrorKind::NoDataChunk, ""}, "no \"data\" chunk"},
        {{WaveErrorKind::DataPastEnd, ""}, "the data chunk is longer than the file"},
        {{WaveErrorKind::System, "No space left on device"}, "No space left on device"},
        {{WaveErrorKind::System, "Permission denied"}, "Permission denied"},
        {{WaveErrorKind::InvalidArgument, ""}, "invalid argument"},
        {{WaveErrorKind::NotOpen, ""}, "no file is open"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.Describe(), c.text);
    }
}

}  // namespace
}  // namespace brimsol
