// Lowest Peak: phases for a row's sine partials that make the peak of one period of the row
// as low as the search finds, measured with the program's own renderer (RenderVoice), so the
// peak is that of the samples a render writes. Amplitudes are in sample units; phases in
// radians, wrapped into [0, 2 pi]. The search is deterministic: the same row gives the same
// phases on every run.
#pragma once

#include <cstdint>

#include "design/RowPartials.h"

namespace brimsol {

struct LowestPeakResult {
    /// The found phase of every partial that sounds; nothing for the silent ones.
    PhaseSet phases;
    /// Crest factor of one rendered period, 20 log10(peak / RMS), of the found phases and of
    /// Schroeder's phases (the search's first start).
    double crestDb = 0.0;
    double schroederCrestDb = 0.0;
    /// Periods rendered with RenderVoice during the search.
    int renders = 0;
};

/// Searches the phases of `partials`' sounding partials (amplitudes above 0) with the row's
/// own frequencies. The period is that of the row's fundamental f0 / N. When it is a whole
/// number of samples (up to 1024, or 40 per cycle of partial 25 for a larger N), the samples
/// of one period are the ones every period of the file repeats, and they are the ones
/// measured. Otherwise one period is measured at that many evenly spaced points, rendered at a
/// stand-in main frequency of that period: the shape of a period does not depend on f0, and
/// the file's samples fall anywhere within it. Fewer than two sounding partials: the phases
/// are 0, since no phase changes the peak of a single partial.
LowestPeakResult FindLowestPeakPhases(const RowPartials& partials, std::int32_t harmonicN);

/// The crest factor in dB of one period of `partials` (sine partials with their amplitudes and
/// phases), rendered as FindLowestPeakPhases measures it; 0 for a silent row.
double MeasurePeriodCrestDb(const RowPartials& partials, std::int32_t harmonicN);

}  // namespace brimsol
