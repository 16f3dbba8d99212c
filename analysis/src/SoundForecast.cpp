/*
 * Estimates from a table's cells alone, without rendering, how large a mixed sample could get and
 * why a render would be silent; both functions sum the same per-row amplitudes over rows 1 to
 * FindLastUsedRow.
 */
#include "analysis/SoundForecast.h"

#include <cmath>

namespace brimsol {

namespace {

// Example: main 1000, harmonic 2 at 500 and harmonic 3 at -200 give 1500, or 3000 when the row
// names an AM file.
double RowAmplitudeSum(const ToneTable& table, int row) {
    double sum = 0;
    const double main = NumberFromText(table.CellText(row, kColMainVolume));
    if (main > 0) sum += main;
    for (int k = 2; k <= kHarmonicCount; ++k) {
        const double a = NumberFromText(table.CellText(row, HarmonicColumn(k)));
        if (a > 0) sum += a;  // the renderer skips partials that are not above 0
    }
    // An AM sample of 32767 adds the amplitude once more.
    if (!table.CellText(row, kColAmModulation).empty()) sum *= 2;
    return sum;
}

}  // namespace

double ForecastPeakSum(const ToneTable& table, double volumeAdjust) {
    const int last = FindLastUsedRow(table);
    double sum = 0;
    // The worst case in which every partial peaks on the same sample; a volumeAdjust of -2 on that
    // single row gives 6000.
    for (int row = 1; row <= last; ++row) sum += RowAmplitudeSum(table, row);
    return sum * std::fabs(volumeAdjust);
}

std::string ExplainSilence(const ToneTable& table, double volumeAdjust) {
    const int last = FindLastUsedRow(table);
    // The checks run in this order, so the first cause found is reported even when a later one
    // also holds.
    if (last == 0) return "every row was skipped (\"blank\")";
    double sum = 0;
    for (int row = 1; row <= last; ++row) sum += RowAmplitudeSum(table, row);
    if (!(sum > 0)) return "every amplitude was 0";
    if (volumeAdjust == 0) return "the volume adjustment was 0";
    return {};
}

}  // namespace brimsol
