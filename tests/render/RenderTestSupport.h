// Building voices and running them through every renderer, for the render tests.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "render/MixBuffer.h"
#include "render/SampleSource.h"
#include "render/SineKernels.h"
#include "render/VoiceParams.h"

namespace brimsol::test {

/// A present source holding `samples`.
SampleSource MakeSource(const std::vector<std::int16_t>& samples);
/// A present source with no samples, as a named file that gave none.
SampleSource EmptySource();

/// A source that copies its samples when it is copied, so that test voices can be copied.
struct CopyableSource : SampleSource {
    CopyableSource() = default;
    CopyableSource(SampleSource&& source) : SampleSource(std::move(source)) {}
    CopyableSource(const CopyableSource& other);
    CopyableSource& operator=(const CopyableSource& other);
    CopyableSource(CopyableSource&&) = default;
    CopyableSource& operator=(CopyableSource&&) = default;
};

/// A voice that owns its arrays and sources.
struct TestVoice {
    std::vector<double> frequencies;
    std::vector<double> amplitudes;
    std::vector<double> phases;
    CopyableSource shape;
    std::uint16_t shapePeak = 0;
    CopyableSource amplitudeModulation;
    CopyableSource frequencyModulation;
    double volumeAdjust = 1.0;
    static constexpr std::int32_t kOnePerFrequency = INT32_MIN;
    std::int32_t harmonicCount = kOnePerFrequency;

    /// One partial.
    static TestVoice Partial(double frequency, double amplitude, double phase = 0.0);
    VoiceParams Params() const;
};

/// A way of adding a voice into a buffer; every one must give RenderVoice's samples.
struct Renderer {
    std::string name;  // letters, digits and '_' only: used in test names
    std::function<void(std::vector<std::int16_t>&, const VoiceParams&)> render;
};

inline void PrintTo(const Renderer& renderer, std::ostream* out) {
    *out << renderer.name;
}

/// RenderVoice itself, then for every available sine kernel: VoiceRenderer in one call,
/// in blocks of 3 samples, and split in two with Seek (second half rendered first).
std::vector<Renderer> AllRenderers();

/// Renders with RenderVoice into a copy of `before`.
std::vector<std::int16_t> Reference(const std::vector<std::int16_t>& before,
                                    const VoiceParams& voice);

inline MixBuffer MixOf(std::vector<std::int16_t>& samples) {
    return MixBuffer{samples.data(), static_cast<std::uint32_t>(samples.size())};
}

}  // namespace brimsol::test
