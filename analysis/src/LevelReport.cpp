/*
 * Measures a block of int16 samples in one pass, recording the largest magnitude and how many
 * samples sit at either limit, and turns magnitudes into dBFS and one-decimal text; PeakDbfs goes
 * through MagnitudeToDbfs like every other level.
 */
#include "analysis/LevelReport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace brimsol {

double LevelReport::PeakDbfs() const {
    return MagnitudeToDbfs(peakMagnitude);
}

LevelReport MeasureLevels(const std::int16_t* samples, std::size_t count) {
    LevelReport report;
    report.sampleCount = count;
    std::int32_t peak = 0;
    std::uint64_t clamped = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t s = samples[i];
        // Taken in int32 so that -32768 gives 32768, which an int16 could not hold.
        const std::int32_t magnitude = s < 0 ? -s : s;
        if (magnitude > peak) peak = magnitude;
        if (s == kFullScale || s == -32768) {
            // Only the first clamped index is kept; with none, firstClamped stays 0, so it means
            // something only when clampedCount is above 0.
            if (clamped == 0) report.firstClamped = i;
            ++clamped;
        }
    }
    report.peakMagnitude = peak;
    report.clampedCount = clamped;
    return report;
}

double MagnitudeToDbfs(double magnitude) {
    // The negated test also sends negatives and NaN to minus infinity, not only 0.
    if (!(magnitude > 0.0)) return -std::numeric_limits<double>::infinity();
    // Example: a magnitude of 16384 gives 20 log10(16384 / 32767) = -6.02 dBFS.
    return 20.0 * std::log10(magnitude / kFullScaleSample);
}

std::string FormatDbfs(double dbfs) {
    if (std::isinf(dbfs) && dbfs < 0) return "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", dbfs);
    // -0.04 rounds to "-0.0"; a level at full scale reads "0.0".
    if (std::string(text) == "-0.0") return "0.0";
    return text;
}

}  // namespace brimsol
