/*
 * Checks MeasureLevels on small int16 buffers and the dBFS conversion and printing against values
 * worked by hand. Each LevelCase gives the expected peak magnitude, how many samples sit on either
 * int16 limit, and the index of the first of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analysis/LevelReport.h"

namespace brimsol {
namespace {

struct LevelCase {
    const char* name;
    std::vector<std::int16_t> samples;
    // An int32 because the magnitude of -32768 is 32768, which an int16 cannot hold.
    std::int32_t peak;
    std::uint64_t clamped;
    std::uint64_t firstClamped;
};

class MeasureLevelsCases : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MeasureLevelsCases, PeakAndClampedCountAreThoseOfTheSamples) {
    const LevelCase& c = GetParam();
    const LevelReport report = MeasureLevels(c.samples.data(), c.samples.size());
    EXPECT_EQ(report.sampleCount, c.samples.size());
    EXPECT_EQ(report.peakMagnitude, c.peak);
    EXPECT_EQ(report.clampedCount, c.clamped);
    // With nothing clamped the cases give 0, but the field is not checked.
    if (c.clamped > 0) {
        EXPECT_EQ(report.firstClamped, c.firstClamped);
    }
    EXPECT_EQ(report.IsSilent(), c.peak == 0);
}

// Only 32767 and -32768 count as clamped. In BothLimitsAreClamped, indices 1, 2 and 5 hit a limit,
// so the count is 3 and the first is 1. The peak is 32768, from -32768.
INSTANTIATE_TEST_SUITE_P(
    Buffers, MeasureLevelsCases,
    ::testing::Values(
        LevelCase{"NoSamplesAreSilent", {}, 0, 0, 0},
        LevelCase{"ZerosAreSilent", {0, 0, 0}, 0, 0, 0},
        LevelCase{"NegativePeakCounts", {5, -300, 200}, 300, 0, 0},
        LevelCase{"BothLimitsAreClamped", {1, 32767, -32768, 32766, -32767, 32767}, 32768, 3, 1},
        LevelCase{"OneBelowTheLimitsIsNotClamped", {32766, -32767}, 32767, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelReport, TheLevelOfAMagnitudeIsRelativeToFullScale) {
    // Full scale is 32767, so 20 log10(16384 / 32767) gives -6.0206.
    EXPECT_DOUBLE_EQ(MagnitudeToDbfs(32767), 0.0);
    EXPECT_NEAR(MagnitudeToDbfs(16384), -6.0206, 1e-3);
    EXPECT_NEAR(MagnitudeToDbfs(3276.7), -20.0, 1e-9);
    EXPECT_EQ(MagnitudeToDbfs(0), -std::numeric_limits<double>::infinity());
}

TEST(LevelReport, LevelsPrintWithOneDecimalAndSilenceAsMinusInfinity) {
    EXPECT_EQ(FormatDbfs(-6.0206), "-6.0");
    // A small negative level must print as "0.0", with no minus sign.
    EXPECT_EQ(FormatDbfs(-0.01), "0.0");
    EXPECT_EQ(FormatDbfs(0.0026), "0.0");
    EXPECT_EQ(FormatDbfs(-std::numeric_limits<double>::infinity()), "-inf");
}

}  // namespace
}  // namespace brimsol
