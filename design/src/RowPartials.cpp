#include "design/RowPartials.h"

#include <cmath>
#include <numbers>

namespace brimsol {

RowPartials ReadRowPartials(const ToneTable& table, int row, std::int32_t harmonicN) {
    RowPartials partials;
    const double f0 = NumberFromText(table.CellText(row, kColMainFrequency));
    const double n = static_cast<double>(harmonicN);
    partials.amplitudes[0] = NumberFromText(table.CellText(row, kColMainVolume));
    partials.frequencies[0] = f0;
    for (int k = 1; k < kHarmonicCount; ++k) {
        partials.amplitudes[k] = NumberFromText(table.CellText(row, HarmonicColumn(k + 1)));
        // The frequency as Make Wave File computes it: the integer N + k, then the double.
        const double harmonic = static_cast<double>(static_cast<std::int64_t>(harmonicN) + k);
        partials.frequencies[k] = (harmonic * f0) / n;
    }
    for (int k = 0; k < kHarmonicCount; ++k)
        partials.phases[k] = NumberFromText(table.CellText(row, PhaseColumn(k + 1)));
    return partials;
}

double WrapPhase(double radians) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    if (!std::isfinite(radians)) return 0.0;
    double wrapped = std::fmod(radians, kTwoPi);  // exact; the sign of `radians`
    if (wrapped < 0.0) wrapped += kTwoPi;         // may round up to 2 pi itself, still in range
    return wrapped == 0.0 ? 0.0 : wrapped;        // no -0.0
}

}  // namespace brimsol
