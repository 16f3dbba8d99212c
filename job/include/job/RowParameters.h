// One row of the tone table as the arrays of a voice: frequencies, amplitudes and phases.
#pragma once

#include <cstdint>

#include "render/VoiceParams.h"
#include "table/ToneTable.h"

namespace brimsol {

/// Fills the `kHarmonicCount` frequencies, amplitudes and phases of voice `row` with the
/// harmonic number `harmonicN`: frequencies[k] = ((N + k) * f0) / N.
void FillRowParameters(const ToneTable& table, int row, std::int32_t harmonicN, double* frequencies,
                       double* amplitudes, double* phases);

}  // namespace brimsol
