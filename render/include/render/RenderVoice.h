// The straightforward voice renderer: partial by partial, sample by sample, in the order
// and with the double arithmetic that define every output sample.
#pragma once

#include "render/MixBuffer.h"
#include "render/VoiceParams.h"

namespace brimsol {

/// Adds one voice into `mix`, saturating at 32767 and -32768 after each partial's addition.
/// Reads `voice` only, keeps nothing, allocates nothing, cannot fail. Any input, NaN and
/// infinity included, has a defined result.
void RenderVoice(MixBuffer& mix, const VoiceParams& voice);

}  // namespace brimsol
