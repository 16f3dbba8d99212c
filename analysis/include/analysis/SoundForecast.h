// What a table can give before it is rendered: the largest sum any sample could reach, and
// why a render came out silent. Sums are in sample units (full scale 32767).
#pragma once

#include <string>

#include "table/ToneTable.h"

namespace brimsol {

/// The largest magnitude any sample could reach: over the used rows (1 to FindLastUsedRow),
/// the sum of the row's rendered partial amplitudes (those above 0), doubled where the row
/// names an AM file, times |volumeAdjust|. A shape file is scaled to its own peak, so it
/// changes nothing here. Above 32767 the mix can saturate; at or below it, it cannot.
double ForecastPeakSum(const ToneTable& table, double volumeAdjust);

/// Why a render of `table` with `volumeAdjust` gives silence: "every row was skipped
/// (\"blank\")", "every amplitude was 0", "the volume adjustment was 0", or an empty text when
/// the table is expected to sound (a silent render then comes from its wave files).
std::string ExplainSilence(const ToneTable& table, double volumeAdjust);

}  // namespace brimsol
