// RMS, crest factor and loudness of signals whose values follow from their formulas: sines
// and squares of known amplitude, BS.1770's 1 kHz reference, silence and a sound too short to
// be gated; and the loading of libebur128 when it fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "Ebur128Library.h"
#include "analysis/SoundReadouts.h"

namespace brimsol {
namespace {

// The sample count truncates seconds × rate: 0.3 s at 96000 gives 28800 samples.
std::vector<std::int16_t> Sine(double amplitude, double frequency, std::uint32_t rate,
                               double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
    }
    return samples;
}

// +amplitude for half of each period, -amplitude for the other half.
std::vector<std::int16_t> Square(std::int16_t amplitude, std::size_t period, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = i % period < period / 2 ? amplitude : static_cast<std::int16_t>(-amplitude);
    return samples;
}

struct LoudnessCase {
    const char* name;
    double peakDbfs;
    std::uint32_t rate;
    double lufs;
};

class LoudnessOfA1kHzSine : public ::testing::TestWithParam<LoudnessCase> {};

// BS.1770 on one channel of weight 1: the K-weighting gains 0.691 dB at 1 kHz, which the
// formula's -0.691 takes back, so a sine reads its mean square, 3.01 dB below its peak.
TEST_P(LoudnessOfA1kHzSine, ReadsItsPeakLevelLess3Point01Lufs) {
    const LoudnessCase& c = GetParam();
    // Peak dBFS becomes an amplitude: -20 gives 32767 × 0.1 = 3276.7. -0.01 gives an amplitude
    // just under 32767.
    const auto samples = Sine(32767.0 * std::pow(10.0, c.peakDbfs / 20), 1000, c.rate, 3.0);
    const SoundReadouts readouts = MeasureReadouts(samples.data(), samples.size(), c.rate);
    // If libebur128 cannot be loaded there is no value, and the failure prints loudnessError.
    ASSERT_TRUE(readouts.loudnessLufs.has_value()) << readouts.loudnessError;
    EXPECT_NEAR(*readouts.loudnessLufs, c.lufs, 0.1);
}

// The expected value is the peak less 3.01: -20 gives -23.0, and -0.01 gives -3.02. Both rates
// must agree.
INSTANTIATE_TEST_SUITE_P(Sines, LoudnessOfA1kHzSine,
                         ::testing::Values(LoudnessCase{"Minus20DbfsAt96kHz", -20.0, 96000, -23.0},
                                           LoudnessCase{"Minus20DbfsAt48kHz", -20.0, 48000, -23.0},
                                           LoudnessCase{"FullScaleAt96kHz", -0.01, 96000, -3.02}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LevelCase {
    const char* name;
    // A function pointer, so the capture-free lambdas of the cases convert to it.
    std::vector<std::int16_t> (*samples)();
    double rmsDbfs;
    double crestDb;
};

class LevelsOfASignal : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelsOfASignal, FollowTheirFormulas) {
    const LevelCase& c = GetParam();
    const auto samples = c.samples();
    const SoundReadouts readouts = MeasureReadouts(samples.data(), samples.size(), 96000);
    EXPECT_EQ(readouts.sampleCount, samples.size());
    EXPECT_NEAR(readouts.rmsDbfs, c.rmsDbfs, 0.005);
    EXPECT_NEAR(readouts.crestDb, c.crestDb, 0.005);
}

// AQuietSine: 20 log10(100 / sqrt(2) / 32767) is about -53.317.
INSTANTIATE_TEST_SUITE_P(
    Signals, LevelsOfASignal,
    ::testing::Values(
        // A / sqrt(2) of RMS: 20 log10(16384 / sqrt(2) / 32767) = -9.03; crest 20 log10 sqrt(2).
        LevelCase{"AHalfScaleSine", [] { return Sine(16384, 1000, 96000, 1.0); }, -9.0309, 3.0103},
        LevelCase{"AQuietSine", [] { return Sine(100, 440, 96000, 1.0); }, -53.317, 3.0103},
        // A square's RMS is its amplitude: 20 log10(10000 / 32767) = -10.31, crest 0.
        LevelCase{"ASquareOf10000", [] { return Square(10000, 96, 96000); }, -10.3087, 0.0},
        LevelCase{"AFullScaleSquare", [] { return Square(32767, 2, 1000); }, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundReadouts, SilenceHasNoLevelNoCrestAndNoLoudness) {
    const std::vector<std::int16_t> silence(96000, 0);
    const SoundReadouts readouts = MeasureReadouts(silence.data(), silence.size(), 96000);
    // With RMS and peak both 0, the crest factor (their ratio) has no value and is NaN.
    EXPECT_EQ(readouts.rmsDbfs, -HUGE_VAL);
    EXPECT_TRUE(std::isnan(readouts.crestDb));
    ASSERT_TRUE(readouts.loudnessLufs.has_value()) << readouts.loudnessError;
    EXPECT_EQ(*readouts.loudnessLufs, -HUGE_VAL);
    std::string error;
    // The report must print these as "-inf" and "nan", leaving error empty.
    EXPECT_EQ(FormatReadoutReport(readouts, error),
              "rms_dbfs: -inf\ncrest_db: nan\nloudness_lufs: -inf\n");
    EXPECT_TRUE(error.empty());
}

TEST(SoundReadouts, ASoundShorterThanOneGatingBlockHasNoLoudness) {
    // 0.3 s is shorter than the 400 ms gating block of BS.1770. Loudness still holds a value,
    // -inf, while the crest factor is measured as usual.
    const auto samples = Sine(16384, 1000, 96000, 0.3);
    const SoundReadouts readouts = MeasureReadouts(samples.data(), samples.size(), 96000);
    ASSERT_TRUE(readouts.loudnessLufs.has_value());
    EXPECT_EQ(*readouts.loudnessLufs, -HUGE_VAL);
    EXPECT_NEAR(readouts.crestDb, 3.01, 0.01);
}

TEST(SoundReadouts, BlockByBlockIsTheWholeAtOnce) {
    const auto samples = Sine(5000, 333, 96000, 2.0);
    ReadoutMeter meter(96000);
    // 192000 samples in blocks of 7777 give 24 full blocks and a last block of 5352. Results are
    // compared with EXPECT_EQ, so adding block by block must give exactly the same doubles as one
    // call.
    for (std::size_t at = 0; at < samples.size(); at += 7777)
        meter.Add(samples.data() + at, std::min<std::size_t>(7777, samples.size() - at));
    const SoundReadouts blocks = meter.Result();
    const SoundReadouts whole = MeasureReadouts(samples.data(), samples.size(), 96000);
    EXPECT_EQ(blocks.rmsDbfs, whole.rmsDbfs);
    EXPECT_EQ(blocks.crestDb, whole.crestDb);
    EXPECT_EQ(blocks.loudnessLufs, whole.loudnessLufs);
}

// Two decimals: -23.004 prints as "-23.00".
TEST(SoundReadouts, TheReportGivesTwoDecimalsInTheirOrder) {
    SoundReadouts readouts;
    readouts.rmsDbfs = -9.0309;
    readouts.crestDb = 3.0103;
    readouts.loudnessLufs = -23.004;
    std::string error = "earlier";
    EXPECT_EQ(FormatReadoutReport(readouts, error),
              "rms_dbfs: -9.03\ncrest_db: 3.01\nloudness_lufs: -23.00\n");
    // With loudness present, the error text passed in is left as it was.
    EXPECT_EQ(error, "earlier");
    // Without loudness, its line is left out of the report, and loudnessError is added to the
    // earlier error after a space.
    readouts.loudnessLufs.reset();
    readouts.loudnessError = "The loudness needs libebur128.so.1, which could not be loaded: x.";
    EXPECT_EQ(FormatReadoutReport(readouts, error), "rms_dbfs: -9.03\ncrest_db: 3.01\n");
    EXPECT_EQ(error, "earlier The loudness needs libebur128.so.1, which could not be loaded: x.");
}

struct FailedLoadCase {
    const char* name;
    const char* library;
    const char* reason;  // found in the loader's own text
};

class Ebur128LibraryFails : public ::testing::TestWithParam<FailedLoadCase> {};

TEST_P(Ebur128LibraryFails, WithASentenceNamingTheLibraryAndTheLoadersReason) {
    const FailedLoadCase& c = GetParam();
    Ebur128Library library;
    std::string error;
    EXPECT_FALSE(library.Open(c.library, error));
    const std::string start =
        std::string("The loudness needs ") + c.library + ", which could not be loaded: ";
    EXPECT_EQ(error.rfind(start, 0), 0u) << error;
    EXPECT_NE(error.find(c.reason, start.size()), std::string::npos) << error;
    // After a failed Open, the Init function pointer stays null.
    EXPECT_EQ(library.Init, nullptr);
}

// The C library is always there, and has no ebur128_init.
INSTANTIATE_TEST_SUITE_P(Libraries, Ebur128LibraryFails,
                         ::testing::Values(FailedLoadCase{"NotInstalled",
                                                          "libbrimsol-no-such-ebur128.so.1",
                                                          "cannot open shared object file"},
                                           FailedLoadCase{"WithoutItsFunctions", "libc.so.6",
                                                          "undefined symbol: ebur128_init"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brimsol
