// Known signals: quantised sines of chosen amplitude and frequency, alone and in pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/LevelReport.h"
#include "analysis/MagnitudeSpectrum.h"

namespace brimsol {
namespace {

// The rate of every signal here. A spectrum's bin width follows from it and the sample count.
constexpr double kRate = 96000.0;
constexpr double kPi = 3.14159265358979323846;

struct Tone {
    double amplitude;
    double frequency;
};

// Adds every tone at sample i and rounds to the nearest integer. The tones used here sum to at
// most 16000, inside int16.
std::vector<std::int16_t> Sines(const std::vector<Tone>& tones, std::size_t count) {
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        double v = 0;
        for (const Tone& t : tones) v += t.amplitude * std::sin(2 * kPi * t.frequency * i / kRate);
        out[i] = static_cast<std::int16_t>(std::lround(v));
    }
    return out;
}

struct SineCase {
    const char* name;
    Tone tone;
    std::size_t sampleCount;
};

class SingleSine : public ::testing::TestWithParam<SineCase> {};

TEST_P(SingleSine, GivesItsPeakInDbfsAndASpectralPeakAtItsFrequencyWithinOneBin) {
    const SineCase& c = GetParam();
    const auto samples = Sines({c.tone}, c.sampleCount);
    const LevelReport levels = MeasureLevels(samples.data(), samples.size());
    // Rounding to integers moves the peak only slightly, so 0.01 dB is enough.
    EXPECT_NEAR(levels.PeakDbfs(), MagnitudeToDbfs(c.tone.amplitude), 0.01);
    EXPECT_EQ(levels.clampedCount, 0u);

    const MagnitudeSpectrum spectrum =
        MagnitudeSpectrum::Compute(samples.data(), samples.size(), kRate);
    const auto peaks = spectrum.StrongestPeaks(10);
    ASSERT_FALSE(peaks.empty()) << spectrum.Error();
    // The strongest peak need only fall within one bin of the tone, so 12345.6 Hz need not lie on
    // a bin.
    EXPECT_NEAR(peaks[0].frequency, c.tone.frequency, spectrum.BinWidth());
    EXPECT_NEAR(peaks[0].levelDbfs, MagnitudeToDbfs(c.tone.amplitude), 0.5);
    // Every other peak found must be at least 20 dB below the strongest.
    for (std::size_t k = 1; k < peaks.size(); ++k)
        EXPECT_LT(peaks[k].levelDbfs, peaks[0].levelDbfs - 20);
}

// 327.67 is 32767 / 100, so -40 dBFS. The cases run from 1000 samples (about 10 ms) to 960000
// samples (10 s).
INSTANTIATE_TEST_SUITE_P(
    Tones, SingleSine,
    ::testing::Values(SineCase{"HalfScaleAt1kHzOverOneSecond", {16384, 1000}, 96000},
                      SineCase{"NearFullScaleAt440HzOverTwoSeconds", {32000, 440}, 192000},
                      SineCase{"Minus40dBAt12345HzOverOneSecond", {327.67, 12345.6}, 96000},
                      SineCase{"QuietLowToneOverTenSeconds", {1000, 55}, 960000},
                      SineCase{"ShortSoundOf1000Samples", {8000, 4800}, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MagnitudeSpectrum, TwoSinesGiveTheTwoStrongestPeaksInOrderOfLevel) {
    const auto samples = Sines({{4000, 300}, {12000, 2500}}, 96000);
    const auto spectrum = MagnitudeSpectrum::Compute(samples.data(), samples.size(), kRate);
    const auto peaks = spectrum.StrongestPeaks(2);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0].frequency, 2500, spectrum.BinWidth());
    EXPECT_NEAR(peaks[1].frequency, 300, spectrum.BinWidth());
    // The amplitudes are 12000 and 4000, a ratio of 3, so 20 log10 3 is about 9.54 dB between the
    // peaks. The louder tone comes first even though its frequency is higher.
    EXPECT_NEAR(peaks[0].levelDbfs - peaks[1].levelDbfs, 20 * std::log10(3.0), 0.5);
}

TEST(MagnitudeSpectrum, SilenceAndTooFewSamplesHaveNoPeaks) {
    const std::vector<std::int16_t> silence(96000, 0);
    EXPECT_TRUE(MagnitudeSpectrum::Compute(silence.data(), silence.size(), kRate)
                    .StrongestPeaks(10)
                    .empty());
    // Three samples are too few for any bin.
    EXPECT_EQ(MagnitudeSpectrum::Compute(silence.data(), 3, kRate).BinCount(), 0u);
}

}  // namespace
}  // namespace brimsol
