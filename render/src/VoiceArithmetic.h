// The steps of the voice arithmetic that the straightforward renderers share: the
// modulation index rule, a shaped partial's contribution and the classic mix's step. Every
// value is a double computed in the order written here.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/MixBuffer.h"
#include "render/SampleSource.h"

namespace brimsol::voicearithmetic {

// kFullScale (MixBuffer.h) is the divisor of modulation samples and the upper clamp.
constexpr double kLowest = -32768.0;  // lower clamp
constexpr double kPi = 3.141592653589793;

// The sample of a modulation source at output index i: the source is stretched once over
// the whole buffer of `length` samples, each of its samples held without interpolation.
inline double ModulationSample(const SampleSource& source, double i, double length) {
    const double n = static_cast<double>(source.sampleCount);
    const double position = (i / length) * n;
    const std::int32_t j =
        position >= n ? source.sampleCount - 1 : static_cast<std::int32_t>(position);
    return static_cast<double>(source.samples[j]);
}

// The contribution of a shaped partial at position (i - c) in a cycle of `period` samples.
// The scaled shape sample saturates to the int16 range. NaN means "contributes nothing".
inline double ShapeContribution(const SampleSource& shape, std::uint16_t shapePeak,
                                double amplitude, double positionInCycle, double period) {
    if (shapePeak == 0 || shape.sampleCount <= 0) return 0.0;
    const double n = static_cast<double>(shape.sampleCount);
    const double position = (positionInCycle / period) * n;
    std::int32_t j;
    if (position >= n) {
        j = shape.sampleCount - 1;
    } else if (position > -1.0) {
        j = static_cast<std::int32_t>(position);
    } else {
        return NAN;  // not a number (or before the cycle): no shape sample to take
    }
    const double s = static_cast<double>(shape.samples[j]);
    const double scaled = (amplitude * s) / static_cast<double>(shapePeak);
    if (scaled >= kFullScale) return kFullScale;
    if (scaled <= kLowest) return kLowest;
    if (std::isnan(scaled)) return NAN;
    return static_cast<double>(static_cast<std::int32_t>(scaled));
}

// Adds one contribution into a sample with rounding (the 0.5) and saturation. A sum that is
// not a number leaves the sample as it is.
inline void MixInto(std::int16_t& sample, double contribution, double volumeAdjust) {
    double t = (static_cast<double>(sample) + 0.5) + contribution * volumeAdjust;
    if (t > kFullScale) {
        t = kFullScale;
    } else if (t < kLowest) {
        t = kLowest;
    } else if (std::isnan(t)) {
        return;
    }
    sample = static_cast<std::int16_t>(static_cast<std::int32_t>(t));
}

}  // namespace brimsol::voicearithmetic
