// Loading a voice's sample sources from wave files, and the peak by which a shape is scaled.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "render/SampleSource.h"
#include "wave/WaveError.h"

namespace brimsol {

/// An empty name gives an absent source and opens nothing. Any other name gives a present
/// source with a buffer of kMaxWaveReadBytes bytes holding the first bytes of the file's
/// data chunk as little-endian int16; a file that cannot be read gives 0 samples, and then
/// `problem` (when given) says why. While `cancel` (may be null) is set the file is given up
/// soon, even in the middle of a long run of chunks, with kind Cancelled. Throws
/// std::bad_alloc when the buffer cannot be had.
SampleSource LoadSampleSource(const std::string& name, WaveError* problem = nullptr,
                              const std::atomic<bool>* cancel = nullptr);

/// The largest |sample| among the valid samples: 0 to 32768; 0 for an absent or empty source.
std::uint16_t PeakMagnitude(const SampleSource& source);

}  // namespace brimsol
