// The closed forms of the cycle-start recurrence.
//
// Adding a period p to a cycle start c in the binade [2^e, 2^(e+1)), where every double is
// a whole multiple of u = 2^(e-52): write p = q + r with q a multiple of u and 0 <= r < u.
// The exact sum c + p lies r above the multiple c + q. Unless r is exactly u/2 (a tie, which
// rounds by the parity of c), rounding to nearest gives c + d with d = q (r < u/2) or
// d = q + u (r > u/2), as long as c + d stays below 2^(e+1). So while the sums stay in the
// binade, m additions give exactly c + m * d, and m * d is itself exact (a multiple of u
// below 2^(e+1)).
//
// When the cycle start advances. With a period p >= 2, the advances are never held back by
// the rule of at most one per sample: the n-th advance comes at the first index i with
// (i - c_(n-1)) >= p, and that index is later than the (n-1)-th advance, because at the
// (n-1)-th advance a, a - c_(n-2) < p + 1 + (rounding far below a sample), so
// a - c_(n-1) < 1 + (rounding) < p. The comparison is monotonic in i and in c, so once
// indices [0, end) are stepped, the cycle start is c_n for the largest n with
// (end - 1 - c_(n-1)) >= p. With a period p <= 1/2 the cycle start advances at every index
// from 1 on: at index i, i - c_(i-1) >= i - (i - 1) * p * (1 + 2^-40) >= p. So c is the sum of
// end - 1 periods.
//
// The cycle start at index i from c0 in one binade (CycleStartInBinade): with q = (i - c0) / d,
// the count m of advances after c0 satisfies c0 + (m - 1) * d <= i - p + (rounding) and
// c0 + m * d > i - p - (rounding), and since |d - p| <= u/2, q - 1 - tiny < m <= q + tiny:
// m is floor(q) or one more or less, even with q computed with a rounded reciprocal. The
// recurrence's comparison at m and at m - 1 settles which.
#include "CycleStart.h"

#include <cmath>

namespace brimsol::cyclestart {

double AddPeriods(double c, double period, std::uint64_t count) {
    constexpr std::uint64_t kBinadeSteps = std::uint64_t{1} << 53;  // multiples of u per binade
    while (count > 0) {
        if (!(c >= period) || !std::isnormal(c)) {  // the sum may leave c's binade: one step
            c = c + period;
            --count;
            continue;
        }
        int exponent = 0;
        std::frexp(c, &exponent);  // c in [2^(exponent-1), 2^exponent)
        const double u = std::ldexp(1.0, exponent - 53);
        const double r = std::fmod(period, u);  // exact
        const double q = period - r;            // exact: a multiple of u
        if (r == 0.5 * u) {                     // a tie: rounds by the parity of c
            c = c + period;
            --count;
            continue;
        }
        const double d = r > 0.5 * u ? q + u : q;
        if (d == 0.0) return c;  // every addition leaves c as it is
        const auto units = static_cast<std::uint64_t>(c / u);
        const auto stepUnits = static_cast<std::uint64_t>(d / u);
        const std::uint64_t room = (kBinadeSteps - 1 - units) / stepUnits;
        const std::uint64_t m = room < count ? room : count;
        if (m == 0) {  // the next sum reaches the next binade
            c = c + period;
            --count;
            continue;
        }
        c = c + static_cast<double>(m) * d;
        count -= m;
    }
    return c;
}

BinadeStep StepInBinade(double c, double period) {
    BinadeStep binade;
    if (!(c >= period) || !std::isnormal(c) || !std::isfinite(period)) return binade;
    int exponent = 0;
    std::frexp(c, &exponent);
    binade.bottom = std::ldexp(1.0, exponent - 1);
    binade.top = std::ldexp(1.0, exponent);
    const double u = std::ldexp(1.0, exponent - 53);
    const double r = std::fmod(period, u);
    if (r == 0.5 * u) return binade;
    binade.step = r > 0.5 * u ? (period - r) + u : period - r;
    return binade;
}

bool HasClosedForm(double period) {
    return std::isfinite(period) && (period >= 2.0 || (period > 0.0 && period <= 0.5));
}

double CycleStartAfter(double period, std::uint32_t end) {
    if (end < 2) return 0.0;  // index 0 never moves the cycle start
    const double last = static_cast<double>(end - 1);
    if (period <= 0.5) return AddPeriods(0.0, period, end - 1);

    // Start a few advances short of the estimate last / p, back off while the start is past
    // the true count, then take the remaining advances with the recurrence's comparison.
    const double estimate = std::floor(last / period);
    std::uint64_t k = estimate > 4.0 ? static_cast<std::uint64_t>(estimate) - 4 : 0;
    double c = AddPeriods(0.0, period, k);
    while (k > 0 && !((last - c) >= period)) {
        k /= 2;
        c = AddPeriods(0.0, period, k);
    }
    while ((last - c) >= period) c = c + period;
    return c;
}

}  // namespace brimsol::cyclestart
