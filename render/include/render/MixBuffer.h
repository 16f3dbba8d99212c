// The output samples of one wave file: signed 16-bit mono at kSampleRate, full scale 32767.
#pragma once

#include <cstdint>

namespace brimsol {

/// Samples per second of every rendered sample, and so of every output file.
inline constexpr std::uint32_t kSampleRate = 96000;

/// The largest magnitude of an output sample: full scale of the 16-bit output.
inline constexpr std::int32_t kFullScale = 32767;

/// A view on samples owned by whoever made it; the renderer reads and writes them in place
/// and never resizes the buffer.
struct MixBuffer {
    std::int16_t* samples = nullptr;
    std::uint32_t sampleCount = 0;
};

}  // namespace brimsol
