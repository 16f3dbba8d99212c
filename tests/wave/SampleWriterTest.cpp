// Writing and reading the three output formats at any rate: the header of each format built
// field by field, the pad byte and the sizes, the fact value, refused rates, formats and
// lengths; round trips through the sample reader over odd, tiny and large lengths; and the
// reader's hand-built fixtures, one layout per named case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "WaveTestSupport.h"
#include "wave/RiffWaveFile.h"
#include "wave/SampleFormat.h"
#include "wave/WaveSampleReader.h"
#include "wave/WaveSampleWriter.h"

namespace brimsol {
namespace {

using test::Bytes;

// Takes the first buffer by value and returns it extended, so calls can be chained without
// changing the caller's bytes.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The PCM sub-format GUID {00000001-0000-0010-8000-00AA00389B71} as it lies in a file.
const Bytes kPcmGuid{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Differs from kPcmGuid only in the first byte, 3 instead of 1, matching format tag 3.
const Bytes kFloatGuid{0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The finished file of `data` in `format` at `rate`, built field by field from the layouts.
Bytes ExpectedFile(SampleFormat format, std::uint32_t rate, const Bytes& data) {
    // n is the data size without any pad byte.
    const auto n = static_cast<std::uint32_t>(data.size());
    Bytes fmt;
    // Only the 24-bit and float cases set a count, so the 16-bit layout's fact chunk states 0.
    std::uint32_t samples = 0;
    switch (format) {
        case SampleFormat::Pcm16:
            // FormatBody's arguments are tag, channels, rate and bits. Its 16 bytes make the whole
            // PCM "fmt " here.
            fmt = test::FormatBody(1, 1, rate, 16);
            break;
        case SampleFormat::Pcm24:
            // 0xFFFE marks the extensible layout. The 22 extra bytes follow.
            fmt = test::FormatBody(0xFFFE, 1, rate, 24);
            test::PutLe16(fmt, 22);       // cbSize
            test::PutLe16(fmt, 24);       // valid bits
            test::PutLe32(fmt, 4);        // SPEAKER_FRONT_CENTER
            fmt = Concat(fmt, kPcmGuid);  // 40 bytes in all
            // Every 3 data bytes are one sample, so 9 bytes give a fact count of 3.
            samples = n / 3;
            break;
        case SampleFormat::Float32:
            fmt = test::FormatBody(3, 1, rate, 32);
            test::PutLe16(fmt, 0);  // cbSize: an 18-byte "fmt "
            // 4 bytes per float sample.
            samples = n / 4;
            break;
    }
    Bytes body;
    test::PutText(body, "fmt ");
    test::PutLe32(body, static_cast<std::uint32_t>(fmt.size()));
    body = Concat(body, fmt);
    test::PutText(body, "fact");
    test::PutLe32(body, 4);
    test::PutLe32(body, samples);
    test::PutText(body, "data");
    test::PutLe32(body, n);
    body = Concat(body, data);
    // An odd data chunk gets one zero byte, while the data size written above stays n. For
    // example, three 24-bit samples give n = 9 and ten bytes on disk.
    if (n % 2 == 1) body.push_back(0);
    Bytes file;
    test::PutText(file, "RIFF");
    // The RIFF size counts "WAVE" plus every chunk and the pad byte, which is the file length less
    // 8.
    test::PutLe32(file, static_cast<std::uint32_t>(4 + body.size()));
    test::PutText(file, "WAVE");
    return Concat(file, body);
}

// Samples of each format that reach both ends of its range, and the bytes they give.
struct FormatSamples {
    std::vector<std::int16_t> pcm16;
    std::vector<std::int32_t> pcm24;
    std::vector<float> float32;
    Bytes bytes;
};

// Each sample takes four noise bytes from Pattern, joined least significant first into r.
// Different seeds give different noise.
FormatSamples MakeSamples(SampleFormat format, std::size_t count, std::uint32_t seed) {
    FormatSamples s;
    const Bytes noise = test::Pattern(count * 4, seed);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t r = static_cast<std::uint32_t>(noise[4 * i]) |
                                (static_cast<std::uint32_t>(noise[4 * i + 1]) << 8) |
                                (static_cast<std::uint32_t>(noise[4 * i + 2]) << 16) |
                                (static_cast<std::uint32_t>(noise[4 * i + 3]) << 24);
        switch (format) {
            case SampleFormat::Pcm16: {
                // Sample 0 is the minimum and sample 1 the maximum. After that, the low 16 bits of
                // r give any int16.
                const std::int16_t v = i == 0   ? -32768
                                       : i == 1 ? 32767
                                                : static_cast<std::int16_t>(r);
                s.pcm16.push_back(v);
                test::PutLe16(s.bytes, static_cast<std::uint16_t>(v));
                break;
            }
            case SampleFormat::Pcm24: {
                // r % 2^24 - 2^23 covers -8388608 to 8388607. For example, r = 0 gives -8388608
                // and r = 16777215 gives 8388607.
                const std::int32_t v = i == 0 ? kPcm24Min
                                       : i == 1
                                           ? kPcm24Max
                                           : static_cast<std::int32_t>(r % 16777216u) - 8388608;
                s.pcm24.push_back(v);
                const auto u = static_cast<std::uint32_t>(v);
                s.bytes.insert(s.bytes.end(),
                               {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                static_cast<std::uint8_t>(u >> 16)});
                break;
            }
            // The float noise is r taken as int32 and divided by 2^31, in [-1, 1). Samples 0 to 2
            // are -3.5, the largest float and the smallest denormal.
            case SampleFormat::Float32: {
                // Beyond full scale, tiny and negative values as well as ordinary ones.
                const float v =
                    i == 0   ? -3.5f
                    : i == 1 ? std::numeric_limits<float>::max()
                    : i == 2 ? std::numeric_limits<float>::denorm_min()
                             : static_cast<float>(static_cast<std::int32_t>(r)) / 2147483648.0f;
                s.float32.push_back(v);
                test::PutLe32(s.bytes, std::bit_cast<std::uint32_t>(v));
                break;
            }
        }
    }
    return s;
}

// Feeds the samples in pieces of at most piece. For example, 4097 samples in pieces of 1000 take
// calls of 1000, 1000, 1000, 1000 and 97. It returns the first failing result.
HRESULT WriteAll(WaveSampleWriter& writer, SampleFormat format, const FormatSamples& s,
                 std::size_t piece) {
    const std::size_t count = format == SampleFormat::Pcm16   ? s.pcm16.size()
                              : format == SampleFormat::Pcm24 ? s.pcm24.size()
                                                              : s.float32.size();
    std::size_t at = 0;
    // The do-while makes even zero samples produce one WriteSamples call with n = 0, so empty
    // writes are exercised too.
    do {
        const std::size_t n = std::min(piece, count - at);
        HRESULT r = S_OK;
        switch (format) {
            case SampleFormat::Pcm16:
                r = writer.WriteSamples(s.pcm16.data() + at, n);
                break;
            case SampleFormat::Pcm24:
                r = writer.WriteSamples(s.pcm24.data() + at, n);
                break;
            case SampleFormat::Float32:
                r = writer.WriteSamples(s.float32.data() + at, n);
                break;
        }
        if (!Succeeded(r)) return r;
        at += n;
    } while (at < count);
    return S_OK;
}

std::string FormatLabel(SampleFormat format) {
    switch (format) {
        case SampleFormat::Pcm16:
            return "16_bit";
        case SampleFormat::Pcm24:
            return "24_bit";
        case SampleFormat::Float32:
            return "float";
    }
    // Reached only for a value outside the three formats.
    return "?";
}

TEST(OutputFormat, SixteenBitAt96kHzIsTheOutputFormatOfEveryFileSoFar) {
    const WaveFormatRecord r = MakeOutputFormat(96000, SampleFormat::Pcm16);
    // Compares the whole WaveFormatEx byte for byte with the constant the wave file object is
    // given.
    EXPECT_EQ(std::memcmp(&r.format, &kOutputWaveFormat, sizeof(WaveFormatEx)), 0);
}

// nAvgBytesPerSec is block × rate, for example 3 × 44100 = 132300. SubFormatTag gives 1 for the
// PCM GUID, 3 for the float GUID and 0 once any byte differs, as the flipped bit of byte 15 shows.
TEST(OutputFormat, EachFormatStatesItsRateBytesBlockAndBits) {
    const WaveFormatRecord f24 = MakeOutputFormat(44100, SampleFormat::Pcm24);
    EXPECT_EQ(f24.format.wFormatTag, 0xFFFE);
    EXPECT_EQ(f24.format.nAvgBytesPerSec, 3u * 44100u);
    EXPECT_EQ(f24.format.nBlockAlign, 3);
    EXPECT_EQ(f24.format.wBitsPerSample, 24);
    EXPECT_EQ(f24.format.cbSize, 22);
    const WaveFormatRecord ff = MakeOutputFormat(384000, SampleFormat::Float32);
    EXPECT_EQ(ff.format.wFormatTag, 3);
    EXPECT_EQ(ff.format.nAvgBytesPerSec, 4u * 384000u);
    EXPECT_EQ(ff.format.nBlockAlign, 4);
    EXPECT_EQ(ff.format.cbSize, 0);
    EXPECT_EQ(SampleFormatName(SampleFormat::Pcm16), "16-bit");
    EXPECT_EQ(SampleFormatName(SampleFormat::Pcm24), "24-bit");
    EXPECT_EQ(SampleFormatName(SampleFormat::Float32), "32-bit float");
    EXPECT_EQ(SubFormatTag(kPcmGuid.data()), 1);
    EXPECT_EQ(SubFormatTag(kFloatGuid.data()), 3);
    Bytes other = kPcmGuid;
    other[15] ^= 1;
    EXPECT_EQ(SubFormatTag(other.data()), 0);
}

using LayoutParam = std::tuple<SampleFormat, std::uint32_t, std::size_t>;

class SampleWriterLayout : public ::testing::TestWithParam<LayoutParam> {};

// The seed count + rate gives each case its own noise. The test checks the whole file against
// ExpectedFile, then checks its length against HeaderBytes plus data plus pad.
TEST_P(SampleWriterLayout, TheFinishedFileIsTheFormatsLayoutByteForByte) {
    const auto [format, rate, count] = GetParam();
    const FormatSamples s = MakeSamples(format, count, static_cast<std::uint32_t>(count + rate));
    test::ScratchDir dir;
    const std::string path = dir.File("out.wav");
    WaveSampleWriter writer;
    ASSERT_EQ(writer.Open(path.c_str(), rate, format), S_OK) << writer.LastError().Describe();
    ASSERT_EQ(WriteAll(writer, format, s, 1000), S_OK) << writer.LastError().Describe();
    EXPECT_EQ(writer.SamplesWritten(), count);
    ASSERT_EQ(writer.Close(), S_OK) << writer.LastError().Describe();
    const Bytes file = test::ReadFileBytes(path);
    const Bytes expected = ExpectedFile(format, rate, s.bytes);
    ASSERT_EQ(file.size(), expected.size());
    EXPECT_EQ(file, expected);
    EXPECT_EQ(file.size(),
              WaveSampleWriter::HeaderBytes(format) + s.bytes.size() + s.bytes.size() % 2);
    EXPECT_EQ(test::Le32(file, 4), file.size() - 8) << "the RIFF size counts the pad byte";
}

// 3 formats × 5 rates × 4 counts give 60 cases. Counts 1, 3 and 4097 make odd 24-bit chunks, and 0
// makes a file without samples.
INSTANTIATE_TEST_SUITE_P(
    Matrix, SampleWriterLayout,
    ::testing::Combine(
        ::testing::Values(SampleFormat::Pcm16, SampleFormat::Pcm24, SampleFormat::Float32),
        ::testing::Values(8000u, 44100u, 48000u, 96000u, 384000u),
        ::testing::Values(std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4097})),
    [](const auto& info) {
        // For example, this gives "float_44100_Hz_3_samples".
        return FormatLabel(std::get<0>(info.param)) + "_" +
               std::to_string(std::get<1>(info.param)) + "_Hz_" +
               std::to_string(std::get<2>(info.param)) + "_samples";
    });

// 9601 samples go through the sample writer in pieces of 4096, 4096 and 1409. The wave file object
// gets the same bytes in one call, and the two files must match byte for byte, fact chunk
// included.
TEST(SampleWriter, SixteenBitAt96kHzWritesTheSameBytesAsTheWaveFileObject) {
    const FormatSamples s = MakeSamples(SampleFormat::Pcm16, 9601, 5);
    test::ScratchDir dir;
    const std::string ours = dir.File("writer.wav");
    const std::string classic = dir.File("classic.wav");
    {
        WaveSampleWriter writer;
        ASSERT_EQ(writer.Open(ours.c_str(), 96000, SampleFormat::Pcm16), S_OK);
        ASSERT_EQ(WriteAll(writer, SampleFormat::Pcm16, s, 4096), S_OK);
        ASSERT_EQ(writer.Close(), S_OK);
    }
    {
        CRiffWaveFile wave;
        ASSERT_EQ(wave.OpenWave(classic.c_str(), &kOutputWaveFormat, kWaveModeWrite), S_OK);
        std::uint32_t written = 0;
        ASSERT_EQ(wave.WriteDataBytes(static_cast<std::uint32_t>(s.bytes.size()), s.bytes.data(),
                                      &written),
                  S_OK);
        ASSERT_EQ(wave.CloseWave(), S_OK);
    }
    EXPECT_EQ(test::ReadFileBytes(ours), test::ReadFileBytes(classic));
}

TEST(SampleWriter, AnOddDataChunkOf24BitSamplesGetsItsPadByte) {
    test::ScratchDir dir;
    const std::string path = dir.File("odd.wav");
    WaveSampleWriter writer;
    ASSERT_EQ(writer.Open(path.c_str(), 48000, SampleFormat::Pcm24), S_OK);
    const std::int32_t samples[] = {1, -1, kPcm24Max};
    ASSERT_EQ(writer.WriteSamples(samples, 3), S_OK);
    ASSERT_EQ(writer.Close(), S_OK);
    const Bytes file = test::ReadFileBytes(path);
    // 80 header bytes, 9 data bytes and 1 pad byte. The fact count sits at 12 + 8 + 40 + 8 = 68
    // and the data size at 76.
    ASSERT_EQ(file.size(), 80u + 9u + 1u);
    EXPECT_EQ(test::Le32(file, 4), 82u);   // file length less 8, the pad byte counted
    EXPECT_EQ(test::Le32(file, 16), 40u);  // the "fmt " size
    EXPECT_EQ(test::Le32(file, 68), 3u);   // fact: the sample count
    EXPECT_EQ(test::Le32(file, 76), 9u);   // the data size leaves the pad byte out
    EXPECT_EQ(file.back(), 0);
    // 1, -1 and kPcm24Max, each as three little-endian bytes.
    EXPECT_EQ(Bytes(file.begin() + 80, file.begin() + 89),
              (Bytes{0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
}

// A writer opened for Float32 refuses int16 and int32 samples, and a null pointer with a nonzero
// count. A null pointer with count 0 is accepted and writes nothing, so the file ends as an empty
// float file.
TEST(SampleWriter, SamplesOfAnotherFormatAreRefusedAndNothingIsWritten) {
    test::ScratchDir dir;
    const std::string path = dir.File("mixed.wav");
    WaveSampleWriter writer;
    ASSERT_EQ(writer.Open(path.c_str(), 48000, SampleFormat::Float32), S_OK);
    const std::int16_t pcm16[] = {1, 2};
    const std::int32_t pcm24[] = {1, 2};
    EXPECT_EQ(writer.WriteSamples(pcm16, 2), E_INVALIDARG);
    EXPECT_EQ(writer.LastError().kind, WaveErrorKind::InvalidArgument);
    EXPECT_EQ(writer.WriteSamples(pcm24, 2), E_INVALIDARG);
    EXPECT_EQ(writer.WriteSamples(static_cast<const float*>(nullptr), 3), E_INVALIDARG);
    EXPECT_EQ(writer.WriteSamples(static_cast<const float*>(nullptr), 0), S_OK);
    EXPECT_EQ(writer.SamplesWritten(), 0u);
    ASSERT_EQ(writer.Close(), S_OK);
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedFile(SampleFormat::Float32, 48000, {}));
}

// The refused rates fail before any file exists. 0x3FFFFFFF × 4 = 0xFFFFFFFC still fits
// nAvgBytesPerSec, as does 0x7FFFFFFF × 2 for 16-bit, while 0x80000000 × 2 = 2^32 does not.
TEST(SampleWriter, ARateThatTheHeaderCannotStateIsRefusedBeforeAnyFileIsMade) {
    test::ScratchDir dir;
    const std::string path = dir.File("rate.wav");
    WaveSampleWriter writer;
    EXPECT_EQ(writer.Open(path.c_str(), 0, SampleFormat::Pcm16), E_INVALIDARG);
    EXPECT_EQ(writer.LastError().kind, WaveErrorKind::InvalidArgument);
    EXPECT_EQ(writer.Open(path.c_str(), 0x40000000u, SampleFormat::Float32), E_INVALIDARG)
        << "4 bytes x 2^30 per second do not fit 32 bits";
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(writer.Open(path.c_str(), 0x3FFFFFFFu, SampleFormat::Float32), S_OK);
    EXPECT_EQ(writer.Close(), S_OK);
    EXPECT_TRUE(FitsWaveRate(0x7FFFFFFFu, SampleFormat::Pcm16));
    EXPECT_FALSE(FitsWaveRate(0x80000000u, SampleFormat::Pcm16));
}

TEST(SampleWriter, ASoundTooLongForThe32BitSizesIsRefusedWithoutWriting) {
    // The RIFF size is the header less 8 (48, 72 or 50 bytes), plus the data, plus a possible pad
    // byte, and it must fit 32 bits. For 16-bit this allows 2147483623 samples.
    EXPECT_EQ(WaveSampleWriter::MaxSamples(SampleFormat::Pcm16), (0xFFFFFFFFull - 48 - 1) / 2);
    EXPECT_EQ(WaveSampleWriter::MaxSamples(SampleFormat::Pcm24), (0xFFFFFFFFull - 72 - 1) / 3);
    EXPECT_EQ(WaveSampleWriter::MaxSamples(SampleFormat::Float32), (0xFFFFFFFFull - 50 - 1) / 4);
    test::ScratchDir dir;
    const std::string path = dir.File("long.wav");
    WaveSampleWriter writer;
    ASSERT_EQ(writer.Open(path.c_str(), 384000, SampleFormat::Float32), S_OK);
    const float one = 1.0f;
    // The count is checked before a single sample is read, so one float stands for them all.
    EXPECT_EQ(writer.WriteSamples(&one, WaveSampleWriter::MaxSamples(SampleFormat::Float32) + 1),
              E_INVALIDARG);
    EXPECT_EQ(writer.LastError().Describe(),
              "the sound is too long for a wave file (its sizes hold 32 bits)");
    EXPECT_EQ(writer.SamplesWritten(), 0u);
    EXPECT_EQ(writer.Close(), S_OK);
}

// WriteSamples and Close report CO_E_NOTINITIALIZED before any Open and again after an Open that
// failed with a system error.
TEST(SampleWriter, WritingWithoutAFileOrAfterAFailedOpenSaysNoFileIsOpen) {
    WaveSampleWriter writer;
    const float f = 0.0f;
    EXPECT_EQ(writer.WriteSamples(&f, 1), CO_E_NOTINITIALIZED);
    EXPECT_EQ(writer.Close(), CO_E_NOTINITIALIZED);
    EXPECT_EQ(writer.Open("/no/such/folder/x.wav", 48000, SampleFormat::Float32), E_FAIL);
    EXPECT_EQ(writer.LastError().kind, WaveErrorKind::System);
    EXPECT_EQ(writer.WriteSamples(&f, 1), CO_E_NOTINITIALIZED);
}

// With a 1000-byte buffer, 5000 × 3 = 15000 bytes must reach /dev/full during the call. The write
// fails with the system's message, only part of the samples count as written, and Close fails as
// well.
TEST(SampleWriter, AFullDiskFailsTheWriteWithTheSamplesStoredAndTheReason) {
    test::ScopedBufferSize small(1000);
    WaveSampleWriter writer;
    ASSERT_EQ(writer.Open("/dev/full", 48000, SampleFormat::Pcm24), S_OK);
    const std::vector<std::int32_t> samples(5000, 7);
    EXPECT_EQ(writer.WriteSamples(samples.data(), samples.size()), E_FAIL);
    EXPECT_EQ(writer.LastError().Describe(), "No space left on device");
    EXPECT_LT(writer.SamplesWritten(), 5000u);
    EXPECT_EQ(writer.Close(), E_FAIL);
}

// OpenDescriptor leaves the caller's descriptor open after Close. A write of zero bytes returns 0
// on an open descriptor, and 77 floats go in eight pieces of at most 10.
TEST(SampleWriter, ADescriptorStaysOpenAndHoldsTheFinishedFile) {
    test::ScratchDir dir;
    const std::string path = dir.File("fd.wav");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const FormatSamples s = MakeSamples(SampleFormat::Float32, 77, 3);
    {
        WaveSampleWriter writer;
        ASSERT_EQ(writer.OpenDescriptor(fd, 44100, SampleFormat::Float32), S_OK);
        ASSERT_EQ(WriteAll(writer, SampleFormat::Float32, s, 10), S_OK);
        ASSERT_EQ(writer.Close(), S_OK);
    }
    EXPECT_EQ(::write(fd, "", 0), 0) << "the descriptor is still open";
    ::close(fd);
    EXPECT_EQ(test::ReadFileBytes(path), ExpectedFile(SampleFormat::Float32, 44100, s.bytes));
}

using TripParam = std::tuple<SampleFormat, std::size_t, std::size_t>;

class SampleRoundTrip : public ::testing::TestWithParam<TripParam> {};

TEST_P(SampleRoundTrip, WrittenSamplesReadBackWithTheirRateAndFormat) {
    const auto [format, count, piece] = GetParam();
    // 4093 is a multiple of none of 2, 3 and 4.
    test::ScopedBufferSize size(4093);  // the chunk layer's buffer ends inside samples
    const FormatSamples s = MakeSamples(format, count, static_cast<std::uint32_t>(count));
    test::ScratchDir dir;
    const std::string path = dir.File("trip.wav");
    {
        WaveSampleWriter writer;
        ASSERT_EQ(writer.Open(path.c_str(), 44100, format), S_OK);
        ASSERT_EQ(WriteAll(writer, format, s, piece), S_OK);
        ASSERT_EQ(writer.Close(), S_OK);
    }
    WaveSamples read;
    WaveError error;
    ASSERT_TRUE(ReadWaveSamples(path, read, error)) << error.Describe();
    EXPECT_EQ(read.sampleRate, 44100u);
    EXPECT_EQ(read.format, format);
    EXPECT_EQ(read.Count(), count);
    EXPECT_EQ(read.pcm16, s.pcm16);
    EXPECT_EQ(read.pcm24, s.pcm24);
    ASSERT_EQ(read.float32.size(), s.float32.size());
    // Comparing bit patterns makes -3.5, the largest float and the smallest denormal survive
    // exactly, not just compare equal.
    for (std::size_t i = 0; i < s.float32.size(); ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(read.float32[i]),
                  std::bit_cast<std::uint32_t>(s.float32[i]))
            << "sample " << i;
    }
    // Value gives the sample in the format's own units, so sample 0 must be the range minimum, or
    // -3.5 for float.
    if (count > 0) {
        EXPECT_EQ(read.Value(0), format == SampleFormat::Pcm16   ? -32768.0
                                 : format == SampleFormat::Pcm24 ? -8388608.0
                                                                 : -3.5);
    }
}

// 700001 samples are more than one read of kMaxWaveReadBytes in every format, and 24-bit reads
// of 2,000,000 bytes end inside a sample.
INSTANTIATE_TEST_SUITE_P(
    Matrix, SampleRoundTrip,
    ::testing::Combine(
        ::testing::Values(SampleFormat::Pcm16, SampleFormat::Pcm24, SampleFormat::Float32),
        ::testing::Values(std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                          std::size_t{8191}, std::size_t{8193}, std::size_t{700001}),
        ::testing::Values(std::size_t{1000000}, std::size_t{7})),
    [](const auto& info) {
        // For example, this gives "24_bit_8193_samples_in_pieces_of_7".
        return FormatLabel(std::get<0>(info.param)) + "_" +
               std::to_string(std::get<1>(info.param)) + "_samples_in_pieces_of_" +
               std::to_string(std::get<2>(info.param));
    });

struct SampleReaderCase {
    const char* name;
    Bytes file;
    // Whether ReadWaveSamples must succeed. When it must not, kind and describe give the expected
    // error.
    bool reads;
    SampleFormat format = SampleFormat::Pcm16;
    std::uint32_t rate = 0;
    std::vector<double> values;  // expected samples, in the format's own units
    WaveErrorKind kind = WaveErrorKind::None;
    const char* describe = "";
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SampleReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class SampleReaderFiles : public ::testing::TestWithParam<SampleReaderCase> {};

TEST_P(SampleReaderFiles, EachLayoutGivesItsSamplesOrItsReason) {
    const SampleReaderCase& c = GetParam();
    test::ScratchDir dir;
    const std::string path = dir.File("in.wav");
    test::WriteFileBytes(path, c.file);
    WaveSamples read;
    WaveError error;
    // A refused file must also leave no samples in read.
    ASSERT_EQ(ReadWaveSamples(path, read, error), c.reads) << error.Describe();
    if (!c.reads) {
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.Describe(), c.describe);
        EXPECT_EQ(read.Count(), 0u);
        return;
    }
    EXPECT_EQ(read.format, c.format);
    EXPECT_EQ(read.sampleRate, c.rate);
    ASSERT_EQ(read.Count(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        // -0.0 read back compares equal to the expected 0.0.
        EXPECT_EQ(read.Value(i), c.values[i]) << "sample " << i;
    }
}

// Builds a 40-byte extensible "fmt " at 22050 Hz. It holds cbSize 22, the valid bits, channel mask
// 4 and the given sub-format GUID.
Bytes Extensible(std::uint16_t bits, std::uint16_t valid, const Bytes& guid,
                 std::uint16_t channels = 1) {
    Bytes fmt = test::FormatBody(0xFFFE, channels, 22050, bits);
    test::PutLe16(fmt, 22);
    test::PutLe16(fmt, valid);
    test::PutLe32(fmt, 4);
    return Concat(fmt, guid);
}

Bytes FloatBytes(std::initializer_list<float> values) {
    Bytes b;
    for (const float v : values) test::PutLe32(b, std::bit_cast<std::uint32_t>(v));
    return b;
}

const Bytes k24Bytes{0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00};  // min, max, 1

SampleReaderCase Reads(const char* name, Bytes file, SampleFormat format, std::uint32_t rate,
                       std::vector<double> values) {
    // kind and describe keep their defaults, since these cases must read.
    return {name, std::move(file), true, format, rate, std::move(values)};
}

// A file of another format: the reason is the generic sentence with `what` in brackets.
SampleReaderCase Unsupported(const char* name, Bytes file, const char* describe) {
    return {name,
            std::move(file),
            false,
            SampleFormat::Pcm16,
            0,
            {},
            WaveErrorKind::UnsupportedFormat,
            describe};
}

SampleReaderCase Refuses(const char* name, Bytes file, WaveErrorKind kind, const char* describe) {
    return {name, std::move(file), false, SampleFormat::Pcm16, 0, {}, kind, describe};
}

Bytes WithFmtAndData(const Bytes& fmt, const Bytes& data) {
    // These files have no fact chunk.
    return test::RiffBuilder().Chunk("fmt ", fmt).Chunk("data", data).Build();
}

// A "fmt " of WAVEFORMATEX with cbSize 0: 18 bytes.
Bytes Fmt18(std::uint16_t tag, std::uint32_t rate, std::uint16_t bits) {
    // The two zero bytes are cbSize.
    return Concat(test::FormatBody(tag, 1, rate, bits), Bytes{0, 0});
}

std::vector<SampleReaderCase> ReaderCases() {
    // In FormatBody's layout the block align sits at byte 12, after the tag, channels, rate and
    // byte rate.
    Bytes misaligned = test::FormatBody(1, 1, 8000, 24);
    misaligned[12] = 4;  // 24 bits in 4-byte blocks
    // cbSize 2 and the valid bits give a 20-byte "fmt " with neither the channel mask nor the
    // GUID.
    const Bytes cutExtensible = Concat(test::FormatBody(0xFFFE, 1, 8000, 24), Bytes{2, 0, 24, 0});
    // The cut case holds 5 bytes at 24 bits: one whole sample, 01 00 00 = 1, and two bytes that
    // are dropped. The refusals name the exact unsupported detail, and ChunkClaiming states
    // 4000000000 data bytes while holding 4.
    return {
        Reads("plain_16_bit_pcm",
              test::PcmWaveBytes(Bytes{0x00, 0x80, 0xFF, 0x7F, 0x05, 0x00}, 1, 8000, 16),
              SampleFormat::Pcm16, 8000, {-32768, 32767, 5}),
        Reads("plain_24_bit_pcm_as_other_programs_write_it",
              test::PcmWaveBytes(k24Bytes, 1, 48000, 24), SampleFormat::Pcm24, 48000,
              {-8388608, 8388607, 1}),
        Reads("extensible_24_bit_pcm",
              test::RiffBuilder()
                  .Chunk("fmt ", Extensible(24, 24, kPcmGuid))
                  .Chunk("fact", Bytes{3, 0, 0, 0})
                  .Chunk("data", k24Bytes)
                  .Build(),
              SampleFormat::Pcm24, 22050, {-8388608, 8388607, 1}),
        Reads("extensible_16_bit_pcm", WithFmtAndData(Extensible(16, 16, kPcmGuid), {0x02, 0x00}),
              SampleFormat::Pcm16, 22050, {2}),
        Reads("plain_float_with_an_18_byte_fmt",
              test::RiffBuilder()
                  .Chunk("fmt ", Fmt18(3, 44100, 32))
                  .Chunk("fact", Bytes{2, 0, 0, 0})
                  .Chunk("data", FloatBytes({0.5f, -2.25f}))
                  .Build(),
              SampleFormat::Float32, 44100, {0.5, -2.25}),
        Reads("extensible_float",
              WithFmtAndData(Extensible(32, 32, kFloatGuid), FloatBytes({1.0f})),
              SampleFormat::Float32, 22050, {1.0}),
        Reads("a_cut_last_sample_is_left_out",
              test::PcmWaveBytes(Bytes{0x01, 0x00, 0x00, 0x02, 0x00}, 1, 8000, 24),
              SampleFormat::Pcm24, 8000, {1}),
        Reads("a_list_chunk_before_the_data",
              test::RiffBuilder()
                  .Chunk("fmt ", Fmt18(3, 8000, 32))
                  .Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x'})
                  .Chunk("data", FloatBytes({-0.0f}))
                  .Build(),
              SampleFormat::Float32, 8000, {0.0}),
        Unsupported("stereo_is_refused", test::PcmWaveBytes(Bytes{1, 0, 2, 0}, 2, 44100, 16),
                    "not a mono 16-bit, 24-bit or 32-bit float wave file (2 channels)"),
        Unsupported("eight_bit_pcm_is_refused", test::PcmWaveBytes(Bytes{1, 2}, 1, 8000, 8),
                    "not a mono 16-bit, 24-bit or 32-bit float wave file (8-bit PCM)"),
        Unsupported("double_float_is_refused", WithFmtAndData(Fmt18(3, 8000, 64), Bytes(8)),
                    "not a mono 16-bit, 24-bit or 32-bit float wave file (64-bit float)"),
        Unsupported("a_law_is_refused", WithFmtAndData(Fmt18(6, 8000, 8), Bytes(8)),
                    "not a mono 16-bit, 24-bit or 32-bit float wave file (format 0x0006)"),
        Unsupported("an_extensible_format_of_another_sub_format_is_refused",
                    WithFmtAndData(Extensible(24, 24, test::Pattern(16, 3)), k24Bytes),
                    "not a mono 16-bit, 24-bit or 32-bit float wave file (an extensible format "
                    "of an unknown sub-format)"),
        Unsupported("an_extensible_format_cut_short_is_refused",
                    WithFmtAndData(cutExtensible, k24Bytes),
                    "not a mono 16-bit, 24-bit or 32-bit float wave file (an extensible format "
                    "without its sub-format)"),
        Unsupported("a_block_align_that_does_not_match_is_refused",
                    WithFmtAndData(misaligned, Bytes(8)),
                    "not a mono 16-bit, 24-bit or 32-bit float wave file (a block align of 4)"),
        Unsupported("a_rate_of_zero_is_refused", test::PcmWaveBytes(Bytes{1, 0}, 1, 0, 16),
                    "not a mono 16-bit, 24-bit or 32-bit float wave file (a sample rate of 0)"),
        Refuses("a_data_chunk_longer_than_the_file_is_refused",
                test::RiffBuilder()
                    .Chunk("fmt ", test::FormatBody(1, 1, 8000, 16))
                    .ChunkClaiming("data", 4000000000u, Bytes{1, 0, 2, 0})
                    .Build(),
                WaveErrorKind::DataPastEnd, "the data chunk is longer than the file"),
        Refuses("not_a_wave_file", Bytes{'h', 'e', 'l', 'l', 'o'}, WaveErrorKind::NotRiffWave,
                "not a RIFF WAVE file"),
    };
}

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Cases, SampleReaderFiles, ::testing::ValuesIn(ReaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SampleReader, AMissingFileGivesTheSystemsReason) {
    WaveSamples read;
    WaveError error;
    // A missing file gives the system's message for that error.
    EXPECT_FALSE(ReadWaveSamples("/no/such/file.wav", read, error));
    EXPECT_EQ(error.kind, WaveErrorKind::System);
    EXPECT_EQ(error.Describe(), "No such file or directory");
}

}  // namespace
}  // namespace brimsol
