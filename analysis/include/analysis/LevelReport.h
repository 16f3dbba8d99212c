// Levels of a rendered sound. Samples are int16, full scale 32767; levels are in dB relative
// to full scale (dBFS), so a sample of 32767 is 0 dBFS and silence is minus infinity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/MixBuffer.h"

namespace brimsol {

inline constexpr double kFullScaleSample = kFullScale;

struct LevelReport {
    std::uint64_t sampleCount = 0;
    std::int32_t peakMagnitude = 0;  // largest |sample|, 0 to 32768
    /// Samples that stand at either limit, 32767 or -32768: where the mix saturated.
    std::uint64_t clampedCount = 0;
    std::uint64_t firstClamped = 0;  // index of the first clamped sample, if any

    /// The peak in dBFS; minus infinity for silence.
    double PeakDbfs() const;
    /// True when every sample is 0 (also for no samples at all).
    bool IsSilent() const { return peakMagnitude == 0; }
};

/// Measures `count` samples. Never fails; no samples give an empty, silent report.
LevelReport MeasureLevels(const std::int16_t* samples, std::size_t count);

/// The level of `magnitude` in dBFS: 20 log10(magnitude / 32767); minus infinity for 0.
double MagnitudeToDbfs(double magnitude);

/// "-6.0" with one decimal, or "-inf" for minus infinity.
std::string FormatDbfs(double dbfs);

}  // namespace brimsol
