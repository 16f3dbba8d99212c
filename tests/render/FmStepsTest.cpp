// The kernels' FM steps against the recurrence itself, double for double: the cycle start
// and period of every partial after a run of one FM factor (fmRun) or a factor per sample
// (fmSteps), and every offset fmSteps fills. A cycle start off by an ulp seldom shows in a
// sample, so these compare the state, not the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "render/SineKernels.h"

namespace brimsol {
// gtest finds this PrintTo by argument-dependent lookup in namespace brimsol and uses it whenever
// it prints a SineKernel parameter, so failures name the kernel.
inline void PrintTo(const SineKernel& kernel, std::ostream* out) {
    *out << kernel.name;
}
}  // namespace brimsol

namespace brimsol::test {
namespace {

// The recurrence of RenderVoice for one partial at index i: the cycle start moves on by the
// period left by the index before, then the period follows the factor.
void Step(double& c, double& y, double x, double i, double factor) {
    // The move uses y as the index before left it, because the next line replaces y only
    // afterwards. It also needs a positive index and a positive period, so a zero or negative
    // period leaves c where it is. Example: c = 0, y = 2, i = 2 gives 2 - 0 >= 2, so c becomes 2.
    if (i > 0.0 && y > 0.0 && (i - c) >= y) c = c + y;
    // The period is the base period times 1 + factor. For x = 4, factor 1 gives 8, factor -1 gives
    // 0, and any factor below -1 gives a negative period.
    y = factor * x + x;
}

// Shared by both tests through StateAt. The list has values one ulp either side of 2, integers
// plus a small power of two, values below 1, 2^-30, and values as large as 2^60 and 1e9. Entry p
// here is partial p in every Partials.
const std::vector<double>& BasePeriods() {
    static const std::vector<double> periods = {2.0,
                                                std::nextafter(2.0, 0.0),
                                                std::nextafter(2.0, 3.0),
                                                2.5,
                                                3.0 + std::ldexp(1.0, -36),
                                                7.0,
                                                17.3,
                                                96000.0 / 220.0,
                                                1e5,
                                                0.7,
                                                1.5,
                                                0x1p-30,
                                                0x1p60,
                                                1e9,
                                                3.0 + std::ldexp(1.0, -40),
                                                33.0,
                                                9.999999999999,
                                                5.0 + std::ldexp(1.0, -30)};
    return periods;
}

// Parallel arrays indexed by partial: c holds cycle starts, y periods and x base periods. FmSteps
// gets pointers into them, and the kernels write c and y in place.
struct Partials {
    std::vector<double> c, y, x;
};

// Partials of every base period whose state at `base` is what `before` samples of the
// factor `earlier` leave, from a cycle start that lags by `lag` periods.
Partials StateAt(double base, double earlier, std::uint32_t before, double lag) {
    Partials p;
    for (double x : BasePeriods()) {
        // Example: base 1000 with before 3000 clamps from to 0, so the partial starts fresh (c =
        // 0, y = x) and is stepped only 1000 samples. Base 131000 starts at 128000.
        const double from = std::max(0.0, base - static_cast<double>(before));
        // Past the start, the cycle start is lag base periods behind from, floored and kept at 0
        // or above, so the first steps may move it on as the recurrence catches up.
        double c = from == 0.0 ? 0.0 : std::max(0.0, std::floor(from - lag * x));
        double y = from == 0.0 ? x : earlier * x + x;
        // Steps the indices from through base - 1, so the state is the one just before sample
        // base.
        for (double i = from; i < base; i += 1.0) Step(c, y, x, i, earlier);
        p.c.push_back(c);
        p.y.push_back(y);
        p.x.push_back(x);
    }
    return p;
}

class FmStepsMatchTheRecurrence : public ::testing::TestWithParam<SineKernel> {};

TEST_P(FmStepsMatchTheRecurrence, AfterOneRunOfAFactorWhateverItsLength) {
    const SineKernel& kernel = GetParam();
    if (kernel.fmRun == nullptr) GTEST_SKIP() << "no FM run steps in this kernel";
    struct Start {
        const char* name;
        double base;
    };
    const std::vector<Start> starts = {{"the start", 0.0},
                                       {"early", 1000.0},
                                       {"just below 2^17", 131000.0},
                                       {"just below 2^18", 262100.0},
                                       {"far into the buffer", 3e6}};
    // Among the factors are 0, exactly 1 (doubled period), exactly -1 (period 0, cycle start
    // frozen) and -32768/32767, just below -1, which makes the period negative.
    const std::vector<double> factors = {0.0, -3.0 / 32767.0, 1.0,  -1.0, -32768.0 / 32767.0,
                                         0.5, -0.999,         0.061};
    const std::vector<std::uint32_t> counts = {1, 2, 9, 130, 5000, 200000};
    for (const Start& start : starts) {
        for (double earlier : {0.0, 0.4, -0.4}) {
            for (double lag : {0.0, 0.5, 3.0}) {
                // The state depends only on start, earlier factor and lag, so it is built once
                // here and copied for every factor and count.
                const Partials before = StateAt(start.base, earlier, 3000, lag);
                for (double factor : factors) {
                    for (std::uint32_t count : counts) {
                        SCOPED_TRACE(std::string(start.name) + ", earlier factor " +
                                     std::to_string(earlier) + ", lag " + std::to_string(lag) +
                                     ", factor " + std::to_string(factor) + ", count " +
                                     std::to_string(count));
                        // Reference result: each partial stepped count times with the one factor,
                        // at base through base + count - 1.
                        Partials expected = before;
                        for (std::size_t p = 0; p < expected.x.size(); ++p) {
                            for (std::uint32_t k = 0; k < count; ++k) {
                                Step(expected.c[p], expected.y[p], expected.x[p],
                                     start.base + static_cast<double>(k), factor);
                            }
                        }
                        // All partials in one call, where a lane that cannot take the
                        // closed form sends its vector to stepping, and each one alone.
                        for (std::size_t alone = 0; alone <= expected.x.size(); ++alone) {
                            // Example with 18 base periods: alone = 0 passes from 0 and 18
                            // partials, and alone = 5 passes partial 4 alone.
                            const std::size_t from = alone == 0 ? 0 : alone - 1;
                            const std::size_t partials = alone == 0 ? expected.x.size() : 1;
                            // A fresh copy on each pass, since fmRun writes c and y of the
                            // partials it gets.
                            Partials actual = before;
                            FmSteps steps;
                            steps.partials = static_cast<std::uint32_t>(partials);
                            steps.cycleStarts = actual.c.data() + from;
                            steps.periods = actual.y.data() + from;
                            steps.basePeriods = actual.x.data() + from;
                            steps.base = start.base;
                            steps.count = count;
                            // One factor for the whole run, given as a pointer to this single
                            // value.
                            steps.factors = &factor;
                            kernel.fmRun(steps);
                            for (std::size_t p = from; p < from + partials; ++p) {
                                ASSERT_EQ(actual.c[p], expected.c[p])
                                    << "base period " << actual.x[p] << ", alone " << alone;
                                ASSERT_EQ(actual.y[p], expected.y[p])
                                    << "base period " << actual.x[p] << ", alone " << alone;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST_P(FmStepsMatchTheRecurrence, SampleBySampleWithEveryOffset) {
    const SineKernel& kernel = GetParam();
    if (kernel.fmSteps == nullptr) GTEST_SKIP() << "no FM steps in this kernel";
    std::mt19937 engine(27);
    for (double base : {0.0, 1.0, 131000.0, 262100.0}) {
        for (std::uint32_t count : {1u, 7u, 8u, 9u, 64u, 250u}) {
            SCOPED_TRACE("base " + std::to_string(base) + ", count " + std::to_string(count));
            // State after 2000 samples of factor 0.3 with the cycle start one base period behind,
            // or from the very start when base is 0 or 1.
            const Partials before = StateAt(base, 0.3, 2000, 1.0);
            std::vector<double> factors(count);
            for (double& f : factors) {
                // When the 0..3 draw is 0 (a quarter of the time), the factor is s/32767 with
                // -32768 raised to -32767, so it lies in [-1, 1] and -1 gives period 0. Otherwise
                // s/8, truncated toward zero, keeps it within about ±0.125.
                const int s = std::uniform_int_distribution<int>(-32768, 32767)(engine);
                f = static_cast<double>(std::uniform_int_distribution<int>(0, 3)(engine) == 0
                                            ? (s < 0 ? -32767 : s)
                                            : s / 8) /
                    32767.0;
            }
            // The partial count is rounded up to a multiple of 8, for example 18 to 24. kStride of
            // 256 exceeds the largest count, 250.
            const std::size_t rows = (before.x.size() + 7) / 8 * 8;
            constexpr std::size_t kStride = 256;
            // Because of the NaN fill, an offset the kernel never writes fails the exact
            // comparison below, since NaN equals nothing.
            std::vector<double> offsets(rows * kStride, NAN);
            Partials expected = before;
            Partials actual = before;
            FmSteps steps;
            steps.partials = static_cast<std::uint32_t>(actual.x.size());
            steps.cycleStarts = actual.c.data();
            steps.periods = actual.y.data();
            steps.basePeriods = actual.x.data();
            steps.base = base;
            steps.count = count;
            steps.factors = factors.data();
            steps.offsets = offsets.data();
            steps.stride = kStride;
            kernel.fmSteps(steps);
            for (std::size_t p = 0; p < expected.x.size(); ++p) {
                for (std::uint32_t k = 0; k < count; ++k) {
                    const double i = base + static_cast<double>(k);
                    Step(expected.c[p], expected.y[p], expected.x[p], i, factors[k]);
                    // The offset of partial p at sample k sits at p * kStride + k. It must equal
                    // the index minus the cycle start after that index's step.
                    ASSERT_EQ(offsets[p * kStride + k], i - expected.c[p])
                        << "base period " << expected.x[p] << ", sample " << k;
                }
                ASSERT_EQ(actual.c[p], expected.c[p]) << "base period " << actual.x[p];
                ASSERT_EQ(actual.y[p], expected.y[p]) << "base period " << actual.x[p];
            }
        }
    }
}

// Runs both tests for each kernel AvailableSineKernels returns, named by the kernel.
INSTANTIATE_TEST_SUITE_P(EveryKernel, FmStepsMatchTheRecurrence,
                         ::testing::ValuesIn(AvailableSineKernels()),
                         [](const ::testing::TestParamInfo<SineKernel>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brimsol::test
