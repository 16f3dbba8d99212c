// The fast renderer: the same samples as RenderVoice, rendered in blocks so that a caller can
// report progress and stop between blocks, and split across threads.
#pragma once

#include <cstdint>
#include <vector>

#include "render/MixBuffer.h"
#include "render/VoiceParams.h"

namespace brimsol {

/// Renders one voice over a range of the MixBuffer, block after block. The result of
/// rendering [0, sampleCount) in any split into consecutive ranges, on any number of
/// VoiceRenderer objects positioned with Seek, equals RenderVoice's bit for bit.
/// `voice` and the sources it names must outlive the object.
class VoiceRenderer {
public:
    VoiceRenderer(MixBuffer& mix, const VoiceParams& voice);

    /// Moves every partial's cycle state to sample `index` without touching the buffer, so
    /// that rendering can start there. `index` must not be before the current position.
    void Seek(std::uint32_t index);
    /// Renders samples [Position(), end) for every partial, partial order kept per sample.
    void RenderTo(std::uint32_t end);
    std::uint32_t Position() const { return m_position; }

private:
    struct PartialState {
        double basePeriod;
        double period;
        double cycleStart;
    };
    MixBuffer& m_mix;
    const VoiceParams& m_voice;
    std::vector<std::int32_t> m_partials;  // indices of the rendered partials, in order
    std::vector<PartialState> m_states;
    std::uint32_t m_position = 0;
};

}  // namespace brimsol
