// Signed 16-bit samples loaded from a wave file, used as a voice's shape, AM or FM.
#pragma once

#include <cstdint>
#include <memory>

namespace brimsol {

/// Owns its buffer. No buffer means the source is absent; a present source may hold 0
/// samples (a named file that gave none).
struct SampleSource {
    std::unique_ptr<std::int16_t[]> samples;
    std::int32_t sampleCount = 0;  // 0 to kMaxWaveReadBytes / 2 valid samples

    bool IsPresent() const { return samples != nullptr; }
};

}  // namespace brimsol
