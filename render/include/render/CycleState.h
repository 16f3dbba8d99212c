// The working state of one partial that RenderVoice's recurrence steps from sample to sample.
// Positions and periods are in samples at kSampleRate.
#pragma once

#include <cstdint>

namespace brimsol {

/// Where a partial's current cycle began and the period it runs at.
struct CycleState {
    double start = 0.0;   // the sample position at which the current cycle began
    double period = 0.0;  // the current period: base period, or as the FM source left it

    /// One step of the recurrence at output index `index` (`i` as a double): the cycle start
    /// moves on by the period once a whole period has passed since it; never at index 0 nor
    /// on a period that is not positive. RenderVoice's comparison and addition, in its order.
    void Step(std::uint32_t index, double i) {
        if (index > 0 && period > 0.0 && (i - start) >= period) start = start + period;
    }
    /// The position of sample `i` within the current cycle.
    double Offset(double i) const { return i - start; }
};

}  // namespace brimsol
