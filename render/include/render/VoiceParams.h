// One voice as the renderer takes it. Frequencies in Hz, amplitudes in sample units
// (32767 full scale), phases in radians. Nothing here is owned: the caller keeps the arrays
// and sources alive for the length of the render call.
#pragma once

#include <cstdint>

#include "render/MixBuffer.h"
#include "render/SampleSource.h"

namespace brimsol {

/// The number of partials of a voice: the main frequency and 24 harmonics.
inline constexpr std::int32_t kHarmonicCount = 25;

struct VoiceParams {
    std::int32_t harmonicCount = 0;       // 0 or less renders nothing
    const double* frequencies = nullptr;  // harmonicCount values, never negative
    const double* amplitudes = nullptr;   // only a partial with amplitude > 0 is rendered
    const double* phases = nullptr;       // start phase of each sine partial
    const SampleSource* shape = nullptr;  // null or absent: every partial is a sine
    std::uint16_t shapePeak = 0;          // PeakMagnitude of shape, 0 to 32768
    const SampleSource* amplitudeModulation = nullptr;  // null or absent: no AM
    const SampleSource* frequencyModulation = nullptr;  // null or absent: no FM
    double volumeAdjust = 1.0;                          // factor on every contribution
    /// Samples per second: a partial's base period is sampleRate / frequency samples.
    std::uint32_t sampleRate = kSampleRate;
};

}  // namespace brimsol
