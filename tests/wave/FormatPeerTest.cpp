// Other programs as peers of the sample writer: SoX (soxi and sox), Python's soundfile
// (libsndfile) and ffprobe read every output format at every rate with the right rate, bits
// and encoding, and decode exactly our samples. Each peer is skipped, with the package that
// brings it, when it is not installed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "WaveTestSupport.h"
#include "support/Commands.h"
#include "wave/SampleFormat.h"
#include "wave/WaveSampleWriter.h"

namespace brimsol {
namespace {

using test::Bytes;

// A Python 3 that can import soundfile, or nothing.
std::optional<std::string> SoundfilePython() {
    // Tries python3 from PATH first, then the absolute path. It returns the first interpreter for
    // which RunCommand yields a value when it imports soundfile, with stderr discarded, so a
    // failed import counts as not installed.
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        const std::string command = std::string(python) + " -c 'import soundfile' 2>/dev/null";
        if (test::RunCommand(command).has_value()) return std::string(python);
    }
    return std::nullopt;
}

// The file's samples: a sine at -1 dBFS with both ends of the range at its start. Float
// samples are multiples of 2^-23 within [-1, 1), which SoX's 32-bit integer samples keep
// exactly; the soundfile case adds samples beyond full scale, which float files may hold.
struct PeerFile {
    std::string path;
    Bytes data;                          // the data chunk as written
    std::vector<std::int32_t> integers;  // 16- and 24-bit samples
    // Holds the float samples; it stays empty for the integer formats, just as integers stays
    // empty for Float32.
    std::vector<float> floats;
};

// Writes the peer file one sample per WriteSamples call. At the same time it builds the
// little-endian bytes the data chunk should hold, so a peer's raw decode can be compared byte for
// byte. Failures are reported through EXPECT, so the test goes on and compares whatever was
// written.
PeerFile WritePeerFile(const std::string& path, SampleFormat format, std::uint32_t rate,
                       std::size_t count, bool beyondFullScale) {
    PeerFile f;
    f.path = path;
    WaveSampleWriter writer;
    EXPECT_EQ(writer.Open(path.c_str(), rate, format), S_OK);
    for (std::size_t i = 0; i < count; ++i) {
        // The phase advances 997/rate cycles per sample. At 44100 Hz that is about 44.2 samples
        // per period; at 8000 Hz it is about 8.
        const double x = 0.89 * std::sin(2.0 * 3.141592653589793 * 997.0 * static_cast<double>(i) /
                                         static_cast<double>(rate));
        switch (format) {
            case SampleFormat::Pcm16: {
                // The peak is 0.89 × 32767 ≈ 29163, so the rounded value always fits int16 before
                // samples 0 and 1 are replaced by the range ends.
                std::int16_t v = static_cast<std::int16_t>(std::lround(x * 32767.0));
                if (i == 0) v = -32768;
                if (i == 1) v = 32767;
                f.integers.push_back(v);
                test::PutLe16(f.data, static_cast<std::uint16_t>(v));
                EXPECT_EQ(writer.WriteSamples(&v, 1), S_OK);
                break;
            }
            case SampleFormat::Pcm24: {
                // The peak here is about 7465860, well inside the 24-bit range.
                std::int32_t v = static_cast<std::int32_t>(std::lround(x * 8388607.0));
                if (i == 0) v = kPcm24Min;
                if (i == 1) v = kPcm24Max;
                f.integers.push_back(v);
                // Keeps the low three bytes of the two's-complement value, least significant
                // first. For example, -1 gives FF FF FF and kPcm24Max gives FF FF 7F.
                const auto u = static_cast<std::uint32_t>(v);
                f.data.insert(f.data.end(),
                              {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                               static_cast<std::uint8_t>(u >> 16)});
                EXPECT_EQ(writer.WriteSamples(&v, 1), S_OK);
                break;
            }
            case SampleFormat::Float32: {
                // Rounds to a whole number of 2^-23 steps (8388608 = 2^23). For example, x = 0.5
                // gives 4194304 / 8388608 = 0.5 exactly.
                float v = static_cast<float>(std::lround(x * 8388608.0)) / 8388608.0f;
                if (i == 0) v = -1.0f;
                // Without beyondFullScale, the largest value is 1 - 2^-23, the top multiple of
                // 2^-23 below 1. With it, samples 1 and 2 become 2.75 and -3.5.
                if (i == 1) v = beyondFullScale ? 2.75f : 8388607.0f / 8388608.0f;
                if (i == 2 && beyondFullScale) v = -3.5f;
                f.floats.push_back(v);
                test::PutLe32(f.data, std::bit_cast<std::uint32_t>(v));
                EXPECT_EQ(writer.WriteSamples(&v, 1), S_OK);
                break;
            }
        }
    }
    // Close is what completes the file; its status is checked like every write.
    EXPECT_EQ(writer.Close(), S_OK);
    return f;
}

using PeerParam = std::tuple<SampleFormat, std::uint32_t>;

// Indexes kNames by the enum's value, so it depends on Pcm16, Pcm24 and Float32 being 0, 1 and 2.
// For example, Pcm24 at 48000 gives "24_bit_at_48000_Hz".
std::string PeerName(const ::testing::TestParamInfo<PeerParam>& info) {
    static const char* const kNames[] = {"16_bit", "24_bit", "float"};
    return std::string(kNames[static_cast<int>(std::get<0>(info.param))]) + "_at_" +
           std::to_string(std::get<1>(info.param)) + "_Hz";
}

// Three formats × five rates give 15 cases, and each of the three peer suites runs all of them.
const auto kPeerMatrix = ::testing::Combine(
    ::testing::Values(SampleFormat::Pcm16, SampleFormat::Pcm24, SampleFormat::Float32),
    ::testing::Values(8000u, 44100u, 48000u, 96000u, 384000u));

// 4801 × 3 = 14403 data bytes, which is odd. The 16-bit and float chunks (9602 and 19204 bytes)
// are even.
constexpr std::size_t kPeerSamples = 4801;  // odd: the 24-bit data chunk gets a pad byte

class SoxReadsEveryFormat : public ::testing::TestWithParam<PeerParam> {};

TEST_P(SoxReadsEveryFormat, SoxiReportsTheRateBitsAndEncodingAndSoxDecodesOurSamples) {
    SKIP_WITHOUT_SOX();
    const auto [format, rate] = GetParam();
    test::ScratchDir dir;
    // beyondFullScale is false because SoX's 32-bit integer samples only keep in-range floats
    // exactly.
    const PeerFile f = WritePeerFile(dir.File("ours.wav"), format, rate, kPeerSamples, false);
    const std::string q = test::Quoted(f.path);
    EXPECT_EQ(test::RunText("soxi -r " + q), std::to_string(rate));
    EXPECT_EQ(test::RunText("soxi -c " + q), "1");
    // Eight bits per byte gives 16, 24 or 32.
    EXPECT_EQ(test::RunText("soxi -b " + q), std::to_string(8 * BytesPerSample(format)));
    EXPECT_EQ(test::RunText("soxi -e " + q),
              format == SampleFormat::Float32 ? "Floating Point PCM" : "Signed Integer PCM");
    // The reported count must be 4801 even for 24-bit, where a pad byte follows the data.
    EXPECT_EQ(test::RunText("soxi -s " + q), std::to_string(kPeerSamples));
    // Raw output keeps the file's own encoding and width.
    const std::optional<Bytes> decoded = test::RunCommand("sox -V1 " + q + " -t raw -");
    // f.data has no pad byte, so equality also shows that SoX stops at the data chunk's stated
    // size.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, f.data);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoxReadsEveryFormat, kPeerMatrix, PeerName);

class SoundfileReadsEveryFormat : public ::testing::TestWithParam<PeerParam> {};

TEST_P(SoundfileReadsEveryFormat, LibsndfileReportsTheRateAndSubtypeAndDecodesOurSamples) {
    // The soundfile suite looks up the interpreter at the start of each case, so a missing module
    // skips every case.
    const std::optional<std::string> python = SoundfilePython();
    if (!python) {
        GTEST_SKIP() << "Python's soundfile is not installed (Debian package python3-soundfile)";
    }
    const auto [format, rate] = GetParam();
    test::ScratchDir dir;
    // Float files may hold values past full scale, so 2.75 and -3.5 are written here to check that
    // libsndfile returns them untouched.
    const PeerFile f = WritePeerFile(dir.File("ours.wav"), format, rate, kPeerSamples, true);
    const std::string raw = dir.File("samples.raw");
    // The reader script gets the wave path and an output path. Its printed text must be "rate
    // channels subtype frames", for example "48000 1 PCM_24 4801".
    const std::string info = test::RunText(*python + " " + test::Quoted(BRIMSOL_SOUNDFILE_READER) +
                                           " " + test::Quoted(f.path) + " " + test::Quoted(raw));
    // Indexed by the enum's value, like kNames.
    static const char* const kSubtypes[] = {"PCM_16", "PCM_24", "FLOAT"};
    EXPECT_EQ(info, std::to_string(rate) + " 1 " + kSubtypes[static_cast<int>(format)] + " " +
                        std::to_string(kPeerSamples));
    // For 16-bit, the raw file must hold each sample as a 16-bit word. For 24-bit it must hold the
    // sample's value as a sign-extended 32-bit word, so -1 is FF FF FF FF and kPcm24Max is FF FF
    // 7F 00.
    Bytes expected;
    if (format == SampleFormat::Pcm16) {
        for (const std::int32_t v : f.integers)
            test::PutLe16(expected, static_cast<std::uint16_t>(v));
    } else if (format == SampleFormat::Pcm24) {
        for (const std::int32_t v : f.integers)
            test::PutLe32(expected, static_cast<std::uint32_t>(v));
    } else {
        // Floats must come back bit for bit, including 2.75 and -3.5.
        expected = f.data;
    }
    EXPECT_EQ(test::ReadFileBytes(raw), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundfileReadsEveryFormat, kPeerMatrix, PeerName);

class FfprobeReadsEveryFormat : public ::testing::TestWithParam<PeerParam> {};

TEST_P(FfprobeReadsEveryFormat, FfprobeReportsTheRateAndCodecAndFfmpegDecodesOurSamples) {
    // Both programs are needed: ffprobe reads the header and ffmpeg decodes the samples.
    if (!test::OnPath("ffprobe") || !test::OnPath("ffmpeg")) {
        GTEST_SKIP() << "ffprobe and ffmpeg are not on PATH (Debian package ffmpeg)";
    }
    const auto [format, rate] = GetParam();
    test::ScratchDir dir;
    // beyondFullScale is true, as in the soundfile case.
    const PeerFile f = WritePeerFile(dir.File("ours.wav"), format, rate, kPeerSamples, true);
    const std::string q = test::Quoted(f.path);
    // Indexed by the enum's value; these are the codecs ffprobe must report.
    static const char* const kCodecs[] = {"pcm_s16le", "pcm_s24le", "pcm_f32le"};
    const char* codec = kCodecs[static_cast<int>(format)];
    // For example, a 24-bit file at 48000 Hz must print codec_name=pcm_s24le, sample_rate=48000,
    // channels=1 and bits_per_sample=24 on separate lines.
    EXPECT_EQ(test::RunText("ffprobe -v error -select_streams a:0 -show_entries "
                            "stream=codec_name,sample_rate,channels,bits_per_sample "
                            "-of default=noprint_wrappers=1 " +
                            q),
              std::string("codec_name=") + codec + "\nsample_rate=" + std::to_string(rate) +
                  "\nchannels=1\nbits_per_sample=" + std::to_string(8 * BytesPerSample(format)));
    static const char* const kRawFormats[] = {"s16le", "s24le", "f32le"};
    // Encoding to the same raw codec as the file's makes ffmpeg pass the samples through
    // unconverted. Its stdout must therefore equal the data chunk without the pad byte.
    const std::optional<Bytes> decoded =
        test::RunCommand("ffmpeg -v error -i " + q + " -f " +
                         kRawFormats[static_cast<int>(format)] + " -c:a " + codec + " -");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, f.data);
}

INSTANTIATE_TEST_SUITE_P(Formats, FfprobeReadsEveryFormat, kPeerMatrix, PeerName);

}  // namespace
}  // namespace brimsol
