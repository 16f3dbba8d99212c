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

/// Whether CycleStartAfter knows a closed form for `period`.
bool HasClosedForm(double period);

/// The cycle start once indices [0, end) have been stepped, starting from 0, for a period
/// with HasClosedForm(period).
double CycleStartAfter(double period, std::uint32_t end);

}  // namespace brimsol::cyclestart
