#include "job/RowParameters.h"

#include <cstdint>

namespace brimsol {

void FillRowParameters(const ToneTable& table, int row, std::int32_t harmonicN, double* frequencies,
                       double* amplitudes, double* phases) {
    // Reading order: main frequency, main volume, then each harmonic's amplitude and
    // frequency, then the phases.
    frequencies[0] = NumberFromText(table.CellText(row, kColMainFrequency));
    const double f0 = frequencies[0];
    amplitudes[0] = NumberFromText(table.CellText(row, kColMainVolume));
    const double n = static_cast<double>(harmonicN);
    for (int k = 1; k < kHarmonicCount; ++k) {
        amplitudes[k] = NumberFromText(table.CellText(row, kColFirstHarmonic + k - 1));
        // N + k is an integer sum (64-bit, so no N can overflow it), then a double.
        const double harmonic = static_cast<double>(static_cast<std::int64_t>(harmonicN) + k);
        frequencies[k] = (harmonic * f0) / n;
    }
    for (int k = 0; k < kHarmonicCount; ++k) {
        phases[k] = NumberFromText(table.CellText(row, kColFirstHarmonic + kHarmonicCount + k - 1));
    }
}

}  // namespace brimsol
