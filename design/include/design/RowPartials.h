// One voice row of the tone table as the designs see it: the amplitudes and phases of its 25
// partials as the renderer reads the cells, and the frequencies they sound at. Partial k
// (1 to 25) is index k - 1: index 0 is the main partial (Main Volume, phase 1).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "render/VoiceParams.h"
#include "table/ToneTable.h"

namespace brimsol {

using PartialValues = std::array<double, kHarmonicCount>;

/// A new phase for each partial, or nothing where the phase is left as it is.
using PhaseSet = std::array<std::optional<double>, kHarmonicCount>;

struct RowPartials {
    PartialValues amplitudes{};   // sample units, full scale 32767
    PartialValues phases{};       // radians
    PartialValues frequencies{};  // Hz: ((N + k) * f0) / N for index k
};

/// The partials of `row` with the harmonic number `harmonicN` (1 or more), read as Make Wave
/// File reads them (NumberFromText of each cell).
RowPartials ReadRowPartials(const ToneTable& table, int row, std::int32_t harmonicN);

/// True for a partial that sounds: an amplitude above 0 (the renderer skips the others).
inline bool Sounds(double amplitude) {
    return amplitude > 0.0;
}

/// `radians` wrapped into [0, 2 pi]: the phase columns' range. Not a number and the
/// infinities give 0.
double WrapPhase(double radians);

}  // namespace brimsol
