// Where the cycle start of an unmodulated partial stands after a run of samples, without
// stepping through every period. The cycle start follows the recurrence of RenderVoice:
// at each index i > 0, if (i - c) >= period then c = c + period, one IEEE addition per
// advance. Both functions give the very double that stepping gives.
#pragma once

#include <cstdint>

namespace brimsol::cyclestart {

/// c after `count` additions c = c + period, each rounded to nearest. `c` >= 0, `period`
/// > 0 and finite. Within one binade of c every addition adds the same rounded period, so a
/// whole stretch of additions is one exact multiplication; the cost grows with the number of
/// binades crossed (at most about 60), not with `count`.
double AddPeriods(double c, double period, std::uint64_t count);

/// The rounded period that every addition c + period adds while the sums stay in the binade
/// [bottom, top) of c. `step` is 0 when there is none to rely on: c not normal or below the
/// period, or a tie (the period ends in exactly half an ulp of c, which rounds by parity).
struct BinadeStep {
    double bottom = 0.0;
    double top = 0.0;
    double step = 0.0;
};
BinadeStep StepInBinade(double c, double period);

/// How many additions of `binade.step` to c keep every sum in c's binade, below its top by
/// an ulp or more, so that each is exact: `binade` is c's, with a step above 0.
std::uint64_t AdditionsInBinade(double c, const BinadeStep& binade);

// Internal linkage on purpose: the vector kernels' sources are built for other instruction
// sets, and no copy of this function built for one of them may stand in for another's.
namespace {
/// The cycle start at index i of an unmodulated partial with period >= 2, from its cycle
/// start c0 at an earlier index, when c0 and every cycle start up to i + period lie in one
/// binade with the step `step` (StepInBinade): c0 + m * step, with m the number of advances,
/// settled by the recurrence's own comparison. Every kernel's CycleBlockFill gives the same.
inline double CycleStartInBinade(double i, double c0, double step, double period) {
    double m = static_cast<double>(static_cast<std::int64_t>((i - c0) * (1.0 / step)));
    if (m < 0.0) m = 0.0;
    double c = c0 + m * step;
    if ((i - c) >= period) {
        c = c + step;
    } else if (m > 0.0 && !((i - (c - step)) >= period)) {
        c = c - step;
    }
    return c;
}
}  // namespace

/// Whether CycleStartAfter knows a closed form for `period`: every positive finite period but
/// those within 2^-22 of 1 (other than 1 itself).
bool HasClosedForm(double period);

/// The cycle start once indices [0, end) have been stepped, starting from 0, for a period
/// with HasClosedForm(period).
double CycleStartAfter(double period, std::uint32_t end);

/// The same, given the cycle start `c` the recurrence left once indices [0, position) were
/// stepped: from a later position the search covers only the advances between the two, a
/// binade or two of sums.
double CycleStartFrom(double period, double c, std::uint32_t position, std::uint32_t end);

/// The cycle start once indices [lo, hi) are stepped with the constant period `period` from
/// the cycle start `c` left by the index before lo, whatever that was: the rest of an FM
/// run after its first index, where the period just changed. `period` may be any value (one
/// that is not positive or not a number never advances); lo > 0. A cycle start that lags
/// behind, after the period shrank, is stepped sample by sample until it has caught up, and
/// the rest takes a closed form where the period has one.
double StepConstantPeriod(double c, double period, std::uint32_t lo, std::uint32_t hi);

}  // namespace brimsol::cyclestart
