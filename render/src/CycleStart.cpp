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
// When the cycle start advances. Every cycle start stays below 2^32 (the buffer's length), so
// each addition c + p is rounded by at most half an ulp of 2^31, h = 2^-22: every advance adds
// d with |d - p| <= h. Write o_i = i - c for the cycle start c left before index i; index i
// advances when its comparison (i - c) >= p holds, at most once, and then o_(i+1) = o_i + 1 - d,
// else o_(i+1) = o_i + 1. A rounded difference is >= p whenever the exact one is, since p is a
// double and rounding is monotonic.
//
// Periods p <= 1 - h, and p = 1: every index from 1 on advances. o_1 = 1, and o_(i+1) >= o_i
// + 1 - p - h >= o_i (for p = 1 every cycle start is a whole number and d = 1 exactly), so
// o_i >= 1 >= p throughout: c is the sum of end - 1 periods.
//
// Periods p >= 1 + h: the advances are never held back by the rule of at most one per index,
// from index 6 on. First, o_i < p + 1 at every index: o_1 = 1; an index that does not advance
// had a rounded difference below p, so an exact one below p, and leaves o < p + 1; one that
// advances leaves o_i + 1 - d < p + 2 - (p - h) <= p + 1. So at an advance at index a, the
// cycle start c' it leaves has a - c' = o_a - d < 1 + h, which is below p. For p >= 2 the
// rounded difference is below p too. For p < 2, -h < a - c' and a >= 6 put c' within [a/2, 2a],
// where the difference is exact (Sterbenz). So once indices [0, end) are stepped with end >= 7
// (an advance held back before index 6 is taken by index 6), the count of advances is the
// largest n with (end - 1 - c_(n-1)) >= p, c_n being the n-th sum: the comparison is monotonic
// in the index and in c. Periods within h of 1 (other than 1) are left to stepping.
//
// The cycle start at index i from c0 in one binade (CycleStartInBinade): with q = (i - c0) / d,
// the count m of advances after c0 satisfies c0 + (m - 1) * d <= i - p + (rounding) and
// c0 + m * d > i - p - (rounding), and since |d - p| <= u/2, q - 1 - tiny < m <= q + tiny:
// m is floor(q) or one more or less, even with q computed with a rounded reciprocal. The
// recurrence's comparison at m and at m - 1 settles which.
#include "CycleStart.h"

#include <cmath>

namespace brimsol::cyclestart {
namespace {

// period mod u for a power of two u at least the ulp of `period`, as std::fmod gives it but
// without its long division: period / u is exact (a power-of-two scaling of a normal
// number), so is its whole part times u, and the difference is a multiple of the ulp of
// `period` below u, which is a double.
double Remainder(double period, double u) {
    return period - std::floor(period / u) * u;
}

}  // namespace

double AddPeriods(double c, double period, std::uint64_t count) {
    while (count > 0) {
        if (!(c >= period) || !std::isnormal(c)) {  // the sum may leave c's binade: one step
            c = c + period;
            --count;
            continue;
        }
        int exponent = 0;
        std::frexp(c, &exponent);  // c in [2^(exponent-1), 2^exponent)
        const double u = std::ldexp(1.0, exponent - 53);
        const double r = Remainder(period, u);
        const double q = period - r;  // exact: a multiple of u
        if (r == 0.5 * u) {           // a tie: rounds by the parity of c
            c = c + period;
            --count;
            continue;
        }
        const double d = r > 0.5 * u ? q + u : q;
        if (d == 0.0) return c;  // every addition leaves c as it is
        const std::uint64_t room =
            AdditionsInBinade(c, BinadeStep{std::ldexp(1.0, exponent - 1), 0.0, d});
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

std::uint64_t AdditionsInBinade(double c, const BinadeStep& binade) {
    constexpr std::uint64_t kBinadeSteps = std::uint64_t{1} << 53;  // multiples of u per binade
    const double u = binade.bottom * 0x1p-52;
    const auto units = static_cast<std::uint64_t>(c / u);
    const auto stepUnits = static_cast<std::uint64_t>(binade.step / u);
    return (kBinadeSteps - 1 - units) / stepUnits;
}

BinadeStep StepInBinade(double c, double period) {
    BinadeStep binade;
    if (!(c >= period) || !std::isnormal(c) || !std::isfinite(period)) return binade;
    int exponent = 0;
    std::frexp(c, &exponent);
    binade.bottom = std::ldexp(1.0, exponent - 1);
    binade.top = std::ldexp(1.0, exponent);
    const double u = std::ldexp(1.0, exponent - 53);
    const double r = Remainder(period, u);
    if (r == 0.5 * u) return binade;
    binade.step = r > 0.5 * u ? (period - r) + u : period - r;
    return binade;
}

namespace {

constexpr double kRounding = 0x1p-22;  // h above: half an ulp of the largest cycle start

// Whether index `last` advances a cycle start left at c.
bool Due(double last, double c, double period) {
    return (last - c) >= period;
}

// The count of advances n once indices up to `last` (7 or more) are stepped, with a period
// above 1: the first n whose sum c_n is not due by `last` (Due is monotonic in n). Given a
// cycle start c0 = c_m that the recurrence reached at an earlier index, n is at least m, so
// the search runs over the sums from c0 on. Start from the estimate (last - c0) / p and
// correct it by the distance left: the sums lie within k * h of c0 + k * p, which over a long
// buffer is many periods, and every correction leaves only the rounding of the last stretch.
// Then settle it with the comparison itself.
double Settle(double c0, double period, double last) {
    const double first = std::floor((last - c0) / period);
    std::uint64_t k = first > 0.0 ? static_cast<std::uint64_t>(first) : 0;
    double c = AddPeriods(c0, period, k);
    for (int round = 0; round < 4; ++round) {
        const double gap = std::floor((last - c) / period);
        if (gap > -4.0 && gap < 4.0) break;
        const double moved = static_cast<double>(k) + gap;
        k = moved > 0.0 ? static_cast<std::uint64_t>(moved) : 0;
        c = AddPeriods(c0, period, k);
    }
    while (k > 0) {
        const double before = AddPeriods(c0, period, k - 1);
        if (Due(last, before, period)) break;
        --k;
        c = before;
    }
    while (Due(last, c, period)) c = c + period;
    return c;
}

}  // namespace

bool HasClosedForm(double period) {
    if (!std::isfinite(period) || !(period > 0.0)) return false;
    return period <= 1.0 - kRounding || period == 1.0 || period >= 1.0 + kRounding;
}

double CycleStartAfter(double period, std::uint32_t end) {
    if (end < 2) return 0.0;  // index 0 never moves the cycle start
    const double last = static_cast<double>(end - 1);
    if (period <= 1.0) return AddPeriods(0.0, period, end - 1);
    if (end < 8) {  // before index 6 an advance may be held back: step
        double c = 0.0;
        for (std::uint32_t index = 1; index < end; ++index) {
            if (Due(static_cast<double>(index), c, period)) c = c + period;
        }
        return c;
    }

    return Settle(0.0, period, last);
}

double CycleStartFrom(double period, double c, std::uint32_t position, std::uint32_t end) {
    if (end <= position) return c;
    if (position < 8) return CycleStartAfter(period, end);
    if (period <= 1.0) return AddPeriods(c, period, end - position);  // one per index
    return Settle(c, period, static_cast<double>(end - 1));
}

double StepConstantPeriod(double c, double period, std::uint32_t lo, std::uint32_t hi) {
    if (!(period > 0.0) || !std::isfinite(period)) return c;  // never advances
    const double last = static_cast<double>(hi) - 1.0;
    if (lo == 0) lo = 1;  // index 0 never moves the cycle start
    for (; lo < hi; ++lo) {
        const double i = static_cast<double>(lo);
        if (period >= 1.0 + kRounding && lo >= 8 && ((i - 1.0) - c) < period) {
            // Caught up: the index before holds no advance back (its exact difference is
            // below the period, so this one's is below period + 1), and from here on, as for
            // an unmodulated partial, no advance is held back: the count of advances is
            // settled at the last index (Settle's argument, from c on).
            return Settle(c, period, last);
        }
        if (period <= 1.0 - 2.0 * kRounding && (i - c) >= period) {
            // This index advances, and so does every later one: its exact difference o_i is
            // at least period - h (the rounded one is at least period), so the next one,
            // o_i + 1 - d with d <= period + h, is at least 1 - 2h >= period, and from there
            // each is at least the one before.
            return AddPeriods(c + period, period, hi - lo - 1);
        }
        if ((i - c) >= period) c = c + period;
    }
    return c;
}

}  // namespace brimsol::cyclestart
