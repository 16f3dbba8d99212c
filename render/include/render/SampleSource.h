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

/// A source the renderer can read from: present and holding at least one sample; null
/// otherwise. A present source with no samples (a named file that gave none) counts as absent.
inline const SampleSource* UsableSource(const SampleSource* source) {
    if (source == nullptr || !source->IsPresent() || source->sampleCount <= 0) return nullptr;
    return source;
}

}  // namespace brimsol
