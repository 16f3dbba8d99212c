// The report on known signals: sines of chosen amplitude and frequency, and a rendered table
// whose sum exceeds full scale, whose clamped samples are counted here from the file's bytes.
// The JSON strings of the report keep every byte of a name, escaped where JSON needs it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Json.h"
#include "Report.h"
#include "job/MakeWaveJob.h"
#include "support/RiffBytes.h"
#include "support/TempFolder.h"
#include "table/ToneTable.h"

namespace brimsol {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::map<std::string, std::string> Lines(const std::string& report) {
    std::map<std::string, std::string> keys;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(": ");
        if (colon != std::string::npos) keys[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return keys;
}

// 2 * kPi makes the whole phase expression double before i and rate enter, so large sample indexes
// cannot overflow integer arithmetic. Each sample is rounded with lround, and the amplitude must
// stay within 16-bit range.
test::Bytes SineData(double amplitude, double frequency, std::uint32_t rate, std::uint32_t count) {
    test::Bytes data;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto s = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * kPi * frequency * i / rate)));
        test::PutLe16(data, static_cast<std::uint16_t>(s));
    }
    return data;
}

// peakDbfs is the exact text expected, with one decimal, while the spectral level is checked
// numerically.
struct SineCase {
    const char* name;
    double amplitude;
    double frequency;
    std::uint32_t rate;
    std::uint32_t count;
    const char* peakDbfs;
};

class ReportOnASine : public ::testing::TestWithParam<SineCase> {};

// The frequency tolerance is one bin, taking the transform length as the sample count capped at
// 65536. That gives 96000 / 65536 ≈ 1.46 Hz for the 96 kHz cases and 44100 / 44100 = 1 Hz for the
// last one. The level must be within 0.5 dB of the sine's peak, and at most ten spectral peaks may
// be listed.
TEST_P(ReportOnASine, GivesItsPeakLevelAndItsFrequencyWithinOneBin) {
    const SineCase& c = GetParam();
    test::TempFolder folder;
    const std::string path = folder.File("sine.wav");
    test::WriteFileBytes(
        path,
        test::PcmWaveBytes(SineData(c.amplitude, c.frequency, c.rate, c.count), 1, c.rate, 16));
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(ReportOnWaveFile(path, out, error)) << error;
    auto keys = Lines(out.str());
    EXPECT_EQ(keys["samples"], std::to_string(c.count));
    EXPECT_EQ(keys["sample_rate"], std::to_string(c.rate));
    EXPECT_EQ(keys["peak_dbfs"], c.peakDbfs);
    EXPECT_EQ(keys["clamped_samples"], "0");
    double frequency = 0, level = 0;
    ASSERT_EQ(std::sscanf(keys["spectral_peak_1"].c_str(), "%lf Hz %lf dBFS", &frequency, &level),
              2)
        << keys["spectral_peak_1"];
    const double bin = static_cast<double>(c.rate) / std::min<std::uint32_t>(c.count, 65536);
    EXPECT_NEAR(frequency, c.frequency, bin);
    EXPECT_NEAR(level, 20 * std::log10(c.amplitude / 32767), 0.5);
    EXPECT_LE(keys.count("spectral_peak_10"), 1u);
    EXPECT_EQ(keys.count("spectral_peak_11"), 0u);
}

// The expected peaks follow from 20·log10(amplitude / 32767): 16384 gives -6.02, 3276.7 gives
// -20.0 and 10362 gives -10.0, each printed with one decimal.
INSTANTIATE_TEST_SUITE_P(
    Sines, ReportOnASine,
    ::testing::Values(SineCase{"HalfScale1kHz", 16384, 1000, 96000, 96000, "-6.0"},
                      SineCase{"TenthScale440Hz", 3276.7, 440, 96000, 192000, "-20.0"},
                      SineCase{"AFileAt44100Hz", 10362, 3000, 44100, 44100, "-10.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A half-scale 1 kHz sine: RMS 16384 / sqrt(2), 3.01 dB below its peak, and BS.1770's
// loudness of a 1 kHz sine, its mean square: -9.03 LUFS as well.
TEST(Report, TheReadoutsFollowTheOtherKeysInTheirOrder) {
    // RMS is 16384 / √2 ≈ 11585, and 20·log10(11585 / 32767) = -9.03 dBFS. The peak is at -6.02,
    // so the crest is 3.01 dB.
    test::TempFolder folder;
    const std::string path = folder.File("sine.wav");
    test::WriteFileBytes(path,
                         test::PcmWaveBytes(SineData(16384, 1000, 96000, 96000), 1, 96000, 16));
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(ReportOnWaveFile(path, out, error)) << error;
    const std::string report = out.str();
    const std::string levels = "\nrms_dbfs: -9.03\ncrest_db: 3.01\nloudness_lufs: ";
    const std::size_t at = report.find(levels);
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_NEAR(std::stod(report.substr(at + levels.size())), -9.03, 0.1) << report;
    // The loudness value must be the last line: the only newline after it is the report's final
    // character.
    EXPECT_EQ(report.find('\n', at + levels.size()), report.size() - 1) << report;
    // The spectral peaks must come before the level readouts.
    EXPECT_LT(report.find("spectral_peak_1: "), at) << report;
}

// MakeWaveFile renders in-process rather than through the program. At 0.5 s and 96000 samples per
// second that is 48000 samples, and the voices at 440 and 660 Hz, both at 20000, overlap above
// full scale often enough to clamp more than 1000 of them.
TEST(Report, ATableOverFullScaleReportsExactlyTheClampedSamplesOfItsFile) {
    test::TempFolder folder;
    ToneTable table;
    table.SetRowCount(3);
    for (int row = 1; row <= 2; ++row) {
        table.SetCellText(row, kColWaveFile, "sine.wav");
        table.SetCellText(row, kColMainFrequency, row == 1 ? "440" : "660");
        table.SetCellText(row, kColMainVolume, "20000");
    }
    MakeWaveSettings settings;
    settings.duration = 0.5;
    const std::string path = folder.File("loud.wav");
    ASSERT_EQ(MakeWaveFile(table, settings, path).status, MakeWaveResult::Status::Written);

    const auto data = test::DataChunkOf(test::ReadFileBytes(path));
    ASSERT_TRUE(data.has_value());
    std::uint64_t clamped = 0;
    for (std::size_t i = 0; i + 1 < data->size(); i += 2) {
        const auto s = static_cast<std::int16_t>(test::Le16(*data, i));
        if (s == 32767 || s == -32768) ++clamped;
    }
    ASSERT_GT(clamped, 1000u);

    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(ReportOnWaveFile(path, out, error)) << error;
    auto keys = Lines(out.str());
    // The report's count must match the file's count exactly, not merely be nonzero.
    EXPECT_EQ(keys["clamped_samples"], std::to_string(clamped));
    EXPECT_EQ(keys["peak_dbfs"], "0.0");
    EXPECT_EQ(keys["samples"], "48000");
}

// 2000 zero bytes make 1000 silent samples. Their peak prints as "-inf", the logarithm of zero,
// and no spectral peaks are listed, rather than peaks at no level.
TEST(Report, SilenceHasNoPeakAndNoSpectralPeaks) {
    test::TempFolder folder;
    const std::string path = folder.File("quiet.wav");
    test::WriteFileBytes(path, test::PcmWaveBytes(test::Bytes(2000, 0), 1, 96000, 16));
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(ReportOnWaveFile(path, out, error)) << error;
    auto keys = Lines(out.str());
    EXPECT_EQ(keys["peak_dbfs"], "-inf");
    EXPECT_EQ(keys.count("spectral_peak_1"), 0u);
}

// An empty bytes field means no file is written at all, so an empty but existing file cannot be
// expressed by this case.
struct RefusedCase {
    const char* name;
    test::Bytes bytes;  // empty: no file
    const char* reason;
};

class ReportRefuses : public ::testing::TestWithParam<RefusedCase> {};

// On refusal nothing may reach the output stream, and the error must contain both the path and the
// reason.
TEST_P(ReportRefuses, AFileItCannotReportOnWithItsPathAndReason) {
    const RefusedCase& c = GetParam();
    test::TempFolder folder;
    const std::string path = folder.File("in.wav");
    if (!c.bytes.empty()) test::WriteFileBytes(path, c.bytes);
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(ReportOnWaveFile(path, out, error));
    EXPECT_TRUE(out.str().empty());
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// "No such file" is the system's text for a missing file. The stereo and 8-bit cases are
// well-formed wave files that the report refuses by their format, and 64 'x' bytes lack the RIFF
// header.
INSTANTIATE_TEST_SUITE_P(
    Files, ReportRefuses,
    ::testing::Values(RefusedCase{"Missing", {}, "No such file"},
                      RefusedCase{"Stereo", test::PcmWaveBytes(test::Bytes(400, 1), 2, 96000, 16),
                                  "not a 16-bit mono PCM wave file"},
                      RefusedCase{"EightBit", test::PcmWaveBytes(test::Bytes(400, 1), 1, 96000, 8),
                                  "not a 16-bit mono PCM wave file"},
                      RefusedCase{"NotRiff", test::Bytes(64, 'x'), "RIFF"}),
    [](const auto& info) { return std::string(info.param.name); });

// The report read in blocks, keeping only the spectrum's segments, says exactly what the report
// over every sample in memory says: for a sound shorter than one segment, one whose segments
// overlap, one just long enough for 64 segments side by side, and longer ones, with a sound
// that changes along its length, clamped samples far apart, an odd byte at the end, and block
// ends inside segments.
struct StreamCase {
    const char* name;
    std::uint32_t count;
};

// gtest prints the parameter through this, by its name, instead of dumping the struct's raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamedReport : public ::testing::TestWithParam<StreamCase> {};

// ReadReportSamples loads every sample into memory and FormatSoundReport reports on them.
// StreamReport reads the same file in blocks, and its text must be identical. An empty error after
// each call assumes FFTW and libebur128 both load in this environment.
TEST_P(StreamedReport, IsTheReportOverEverySample) {
    const std::uint32_t count = GetParam().count;
    test::Bytes data;
    // The +1 leaves room for the trailing odd byte without another allocation.
    data.reserve(2 * static_cast<std::size_t>(count) + 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A glide whose pitch and level change along the sound, so every segment differs.
        const double t = static_cast<double>(i) / 96000.0;
        // The amplitude term rises from 2000 to 26000 at 12000000 samples (2000 + 0.002 ×
        // 12000000), still under 32767, so the only clamped samples are the planted ones.
        double v = (2000.0 + 0.002 * i) * std::sin(2 * kPi * (300.0 + 0.00005 * i) * t);
        // The planted samples fall at indexes 77, 1000080, 2000083 and so on. That is 1 for 40000
        // samples, 3 for 3000001 and 12 for 12000000.
        if (i % 1000003 == 77) v = 32767;  // clamped, far apart
        test::PutLe16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }
    data.push_back(0x5A);  // an odd byte at the end, which is no sample
    test::TempFolder folder;
    const std::string path = folder.File("long.wav");
    test::WriteFileBytes(path, test::PcmWaveBytes(data, 1, 96000, 16));

    std::vector<std::int16_t> samples;
    std::uint32_t rate = 0;
    std::string error;
    ASSERT_TRUE(ReadReportSamples(path, samples, rate, error)) << error;
    // The odd byte must not count: exactly count samples are read.
    ASSERT_EQ(samples.size(), count);
    std::string whole = FormatSoundReport(samples, rate, error);
    ASSERT_EQ(error, "");
    std::string streamed;
    ASSERT_TRUE(StreamReport(path, streamed, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(streamed, whole);
}

// 64 × 65536 = 4194304 samples. 40000 is below the 65536 of one segment, and 12000000 spans many
// segments.
INSTANTIATE_TEST_SUITE_P(Lengths, StreamedReport,
                         ::testing::Values(StreamCase{"shorter_than_a_segment", 40000},
                                           StreamCase{"overlapping_segments", 3000001},
                                           StreamCase{"sixty_four_segments_side_by_side",
                                                      64 * 65536},
                                           StreamCase{"longer", 64 * 65536 + 12345},
                                           StreamCase{"much_longer_than_its_segments", 12000000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimsol

namespace brimsol {
namespace {

// bytes is the raw input, and json is the expected output including its surrounding quotes.
struct JsonCase {
    const char* name;
    std::string bytes;
    std::string json;
};

class JsonStringOf : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringOf, KeepsUtf8EscapesControlsAndWritesStrayBytesAsLowSurrogates) {
    EXPECT_EQ(JsonString(GetParam().bytes), GetParam().json);
}

// Overlong forms, encoded surrogates, code points beyond U+10FFFF and a sequence cut off at the
// end are all rejected whole, each of their bytes escaped on its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringOf,
    ::testing::Values(JsonCase{"plain_text", "tone.wav", "\"tone.wav\""},
                      JsonCase{"quote_and_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      JsonCase{"named_controls", "\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
                      JsonCase{"other_controls_and_delete", std::string("\0\x01\x1f\x7f", 4),
                               "\"\\u0000\\u0001\\u001f\\u007f\""},
                      JsonCase{"utf8_of_every_length", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5",
                               "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\""},
                      JsonCase{"a_stray_byte", "t\xff.csv", "\"t\\udcff.csv\""},
                      JsonCase{"a_cut_sequence_at_the_end", "\xe2\x82", "\"\\udce2\\udc82\""},
                      JsonCase{"an_overlong_slash", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
                      JsonCase{"an_encoded_surrogate", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
                      JsonCase{"beyond_u10ffff", "\xf4\x90\x80\x80",
                               "\"\\udcf4\\udc90\\udc80\\udc80\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimsol
