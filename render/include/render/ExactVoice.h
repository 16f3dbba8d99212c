// The straightforward renderer over a range of a sound, with the rules beyond one voice: the
// onset and offset fades, and the precise mix's double accumulators. Every value is the
// double arithmetic of RenderVoice, sample by sample, so that any split of a sound into
// ranges, on any number of threads, gives the same samples.
#pragma once

#include <cstdint>

#include "render/MixBuffer.h"
#include "render/SampleRules.h"
#include "render/VoiceParams.h"

namespace brimsol {

/// The fades of a sound: their lengths in samples (FadeLengthsAt) and their shape.
struct SoundFades {
    FadeLengths lengths;
    FadeShape shape = FadeShape::RaisedCosine;
};

/// Adds `voice` into samples [begin, end) of `mix`, a sound of mix.sampleCount samples, as
/// RenderVoice does, with A scaled by the fades right after the AM step. Each partial's cycle
/// state is first stepped from sample 0 to `begin`. Requires begin <= end <= sampleCount.
void RenderVoiceRange(MixBuffer& mix, const VoiceParams& voice, const SoundFades& fades,
                      std::uint32_t begin, std::uint32_t end);

/// The precise mix's step over samples [begin, end) of a sound of `sampleCount` samples:
/// accumulators[i - begin] += v x volumeAdjust for every contribution of `voice`, partial by
/// partial, a contribution that is not a number skipped; v and the fades as in
/// RenderVoiceRange.
void AccumulateVoiceRange(double* accumulators, std::uint32_t sampleCount, const VoiceParams& voice,
                          const SoundFades& fades, std::uint32_t begin, std::uint32_t end);

}  // namespace brimsol
