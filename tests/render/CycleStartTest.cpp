// The closed forms of the cycle-start recurrence against the recurrence stepped sample by
// sample, for periods that round in every way: full mantissas, exact halves and ties at the
// binade of the cycle start, and the edges of the ranges the closed forms cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CycleStart.h"
#include "render/SineKernels.h"

namespace brimsol::test {
namespace {

// The recurrence itself over indices [0, end), as RenderVoice steps it.
double Stepped(double period, std::uint32_t end) {
    double c = 0.0;
    for (std::uint32_t index = 1; index < end; ++index) {
        if ((static_cast<double>(index) - c) >= period) c = c + period;
    }
    return c;
}

double Added(double c, double period, std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) c = c + period;
    return c;
}

struct PeriodCase {
    const char* name;
    double period;
};

void PrintTo(const PeriodCase& c, std::ostream* out) {
    *out << c.name;
}

class CycleStartClosedForm : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(CycleStartClosedForm, EqualsTheSteppedRecurrenceAtEveryEnd) {
    const double period = GetParam().period;
    ASSERT_TRUE(cyclestart::HasClosedForm(period));
    double c = 0.0;
    for (std::uint32_t end = 0; end < 300000; ++end) {
        if (end >= 2 && (static_cast<double>(end - 1) - c) >= period) c = c + period;
        if (end < 2000 || end % 997 == 0 || end == 299999) {
            ASSERT_EQ(cyclestart::CycleStartAfter(period, end), c) << "end " << end;
        }
    }
}

// A renderer seeks from where it stands: from the cycle start left at any earlier end.
TEST_P(CycleStartClosedForm, ContinuesFromTheCycleStartOfAnyEarlierEnd) {
    const double period = GetParam().period;
    constexpr std::uint32_t kEnd = 300000;
    std::vector<double> after(kEnd + 1);  // after[e]: indices [0, e) stepped
    double c = 0.0;
    for (std::uint32_t end = 0; end <= kEnd; ++end) {
        if (end >= 2 && (static_cast<double>(end - 1) - c) >= period) c = c + period;
        after[end] = c;
    }
    for (std::uint32_t from : {0u, 1u, 5u, 7u, 8u, 9u, 100u, 4096u, 65536u, 123457u}) {
        for (std::uint32_t ahead : {0u, 1u, 2u, 7u, 1000u, 50001u, kEnd}) {
            const std::uint32_t to = std::min(kEnd, from + ahead);
            ASSERT_EQ(cyclestart::CycleStartFrom(period, after[from], from, to), after[to])
                << "from " << from << " to " << to;
        }
    }
}

TEST_P(CycleStartClosedForm, AddsPeriodsLikeOneAdditionAtATime) {
    const double period = GetParam().period;
    for (double start : {0.0, period, 1.0, 3.0, 256.0, 1000.5, 65535.99, 131072.0,
                         4194304.0 - period, 8388608.0, 8388608.0 + 3 * period}) {
        if (!(start >= 0.0)) continue;
        for (std::uint64_t count : {0ull, 1ull, 2ull, 17ull, 1000ull, 123457ull}) {
            ASSERT_EQ(cyclestart::AddPeriods(start, period, count), Added(start, period, count))
                << "start " << start << ", count " << count;
        }
    }
}

// Blocks of 256 indices as the renderer fills them: from the cycle start at the block's
// start, each index finds its own cycle start, in every kernel, wherever the block lies
// wholly in one binade (and no tie) -- elsewhere the renderer steps.
TEST_P(CycleStartClosedForm, FindsEachCycleStartOfABlockFromItsStartInEveryKernel) {
    const double period = GetParam().period;
    if (!(period >= 2.0)) GTEST_SKIP() << "the block fill is for periods of 2 samples or more";
    constexpr std::uint32_t kBlock = 256;
    std::vector<double> cycleStarts(300000);
    double c = 0.0;
    for (std::uint32_t index = 0; index < cycleStarts.size(); ++index) {
        if (index > 0 && (static_cast<double>(index) - c) >= period) c = c + period;
        cycleStarts[index] = c;
    }
    int blocks = 0;
    std::vector<double> offsets(kBlock + 8);
    for (std::uint32_t begin = kBlock; begin + kBlock <= cycleStarts.size(); begin += kBlock) {
        const double c0 = cycleStarts[begin - 1];
        const cyclestart::BinadeStep binade = cyclestart::StepInBinade(c0, period);
        const double last = static_cast<double>(begin + kBlock - 1);
        if (!(binade.step > 0.0 && last + period + 1.0 < binade.top)) continue;
        ++blocks;
        for (const SineKernel& kernel : AvailableSineKernels()) {
            kernel.cycleBlock(offsets.data(), kBlock, begin, c0, binade.step, period);
            for (std::uint32_t k = 0; k < kBlock; ++k) {
                const double i = static_cast<double>(begin + k);
                ASSERT_EQ(offsets[k], i - cycleStarts[begin + k])
                    << kernel.name << ", index " << begin + k;
                ASSERT_EQ(cyclestart::CycleStartInBinade(i, c0, binade.step, period),
                          cycleStarts[begin + k]);
            }
        }
    }
    if (period < 1e5) {
        EXPECT_GT(blocks, 500);  // a tie from 2^17 on leaves the rest of these to stepping
    }
}

const PeriodCase kPeriods[] = {
    PeriodCase{"exactly_two_samples", 2.0},
    PeriodCase{"just_above_two", std::nextafter(2.0, 3.0)},
    PeriodCase{"a_440_Hz_period", 96000.0 / 440.0},
    PeriodCase{"a_55_Hz_period", 96000.0 / 55.0},
    PeriodCase{"a_20_kHz_period", 96000.0 / 20000.0},
    PeriodCase{"an_exact_half", 2.5},
    // Last bit at 2^-30: a tie once the cycle start is in [2^23, 2^24);
    // 2^-24: a tie in [2^29, 2^30) (beyond these buffers).
    PeriodCase{"a_tie_at_2_pow_23", 3.0 + std::ldexp(1.0, -30)},
    PeriodCase{"a_tie_at_2_pow_17", 3.0 + std::ldexp(1.0, -36)},
    PeriodCase{"a_tie_at_2_pow_8", 7.0 + std::ldexp(1.0, -45)},
    PeriodCase{"a_period_longer_than_the_buffer", 1e6},
    PeriodCase{"exactly_half_a_sample", 0.5},
    PeriodCase{"three_quarters_of_a_sample", 0.75},
    PeriodCase{"a_100_kHz_period", 96000.0 / 100000.0},
    PeriodCase{"below_the_band_at_one", 1.0 - std::ldexp(1.0, -22)},
    PeriodCase{"exactly_one_sample", 1.0},
    PeriodCase{"above_the_band_at_one", 1.0 + std::ldexp(1.0, -22)},
    PeriodCase{"a_sample_and_a_third", 4.0 / 3.0},
    PeriodCase{"a_70_kHz_period", 96000.0 / 70000.0},
    PeriodCase{"an_exact_sample_and_a_half", 1.5},
    PeriodCase{"just_below_two", std::nextafter(2.0, 0.0)},
    PeriodCase{"a_200_kHz_period", 96000.0 / 200000.0},
    PeriodCase{"a_1_MHz_period", 96000.0 / 1e6},
    PeriodCase{"a_tiny_period", 1e-9},
};

INSTANTIATE_TEST_SUITE_P(Periods, CycleStartClosedForm, ::testing::ValuesIn(kPeriods),
                         [](const ::testing::TestParamInfo<PeriodCase>& info) {
                             return std::string(info.param.name);
                         });

// The block fill and CycleStartInBinade hold for periods from 1 + 2^-20 on, where no advance
// is held back by the rule of one per sample, though the closed form of a whole run does
// not cover them: periods between one and two samples, at both ends and with ties.
TEST(CycleStartInBinade, FindsEachCycleStartOfABlockForPeriodsBetweenOneAndTwoSamples) {
    struct Case {
        const char* name;
        double period;
    };
    const std::vector<Case> cases = {
        {"the smallest period of the binade form", 1.0 + 0x1p-20},
        {"twice as far from 1", 1.0 + 0x1p-19},
        {"a 90 kHz period", 96000.0 / 90000.0},
        {"an exact half", 1.5},
        {"a tie at 2^17", 1.25 + 0x1p-36},
        {"a 50 kHz period", 96000.0 / 50000.0},
        {"just below 2", std::nextafter(2.0, 0.0)},
    };
    constexpr std::uint32_t kBlock = 256;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const double period = test.period;
        std::vector<double> cycleStarts(300000);
        double c = 0.0;
        for (std::uint32_t index = 0; index < cycleStarts.size(); ++index) {
            if (index > 0 && (static_cast<double>(index) - c) >= period) c = c + period;
            cycleStarts[index] = c;
        }
        int blocks = 0;
        std::vector<double> offsets(kBlock + 8);
        for (std::uint32_t begin = kBlock; begin + kBlock <= cycleStarts.size(); begin += kBlock) {
            const double c0 = cycleStarts[begin - 1];
            const cyclestart::BinadeStep binade = cyclestart::StepInBinade(c0, period);
            const double last = static_cast<double>(begin + kBlock - 1);
            if (!(binade.step > 0.0 && last + period + 1.0 < binade.top)) continue;
            ++blocks;
            for (const SineKernel& kernel : AvailableSineKernels()) {
                kernel.cycleBlock(offsets.data(), kBlock, begin, c0, binade.step, period);
                for (std::uint32_t k = 0; k < kBlock; ++k) {
                    const double i = static_cast<double>(begin + k);
                    ASSERT_EQ(offsets[k], i - cycleStarts[begin + k])
                        << kernel.name << ", index " << begin + k;
                    ASSERT_EQ(cyclestart::CycleStartInBinade(i, c0, binade.step, period),
                              cycleStarts[begin + k]);
                }
            }
        }
        EXPECT_GT(blocks, 500);
    }
}

// The single passes find the cycle start of every sample themselves, one vector after the
// other or each vector on its own in the binade form: with a margin (and slack) that no sum
// (or position) clears, they hand every sample back with its offset, which must be the
// stepped recurrence's, and leave the cycle start of the block's last sample.
TEST(CycleStartInBinade, IsFoundForEverySampleByTheSinglePasses) {
    const std::vector<double> periods = {0.3,           0.75,          std::nextafter(1.0, 0.0),
                                         1.0 + 0x1p-20, 1.5,           std::nextafter(2.0, 0.0),
                                         2.0,           3.0,           96000.0 / 37000.0,
                                         7.9,           8.0,           96000.0 / 2200.0,
                                         1000.0,        1.25 + 0x1p-36};
    constexpr std::uint32_t kLength = 300000;
    for (const SineKernel& kernel : AvailableSineKernels()) {
        for (const std::uint32_t block : {256u, 1024u}) {
            if (kernel.runUnmodulated == nullptr || kernel.shapedUnmodulated == nullptr) continue;
            for (const double period : periods) {
                SCOPED_TRACE(std::string(kernel.name) + ", blocks of " + std::to_string(block) +
                             ", period " + std::to_string(period));
                std::vector<double> cycleStarts(kLength);
                double c = 0.0;
                for (std::uint32_t index = 0; index < kLength; ++index) {
                    if (index > 0 && (static_cast<double>(index) - c) >= period) c = c + period;
                    cycleStarts[index] = c;
                }
                std::vector<double> mix(block + 8), offsets(block + 8);
                std::vector<std::uint32_t> retry(block + 8);
                const std::vector<double> table(16, 1.0);
                int binadeBlocks = 0;
                for (std::uint32_t begin = 0; begin + block <= kLength; begin += block) {
                    const double c0 = begin == 0 ? 0.0 : cycleStarts[begin - 1];
                    const double last = static_cast<double>(begin + block - 1);
                    cyclestart::BinadeStep binade = cyclestart::StepInBinade(c0, period);
                    if (!(period >= 1.0 + 0x1p-20 && begin > 0 && binade.step > 0.0 &&
                          last + period + 1.0 < binade.top)) {
                        binade.step = 0.0;
                    }
                    binadeBlocks += binade.step > 0.0 ? 1 : 0;
                    SineRun sine;
                    sine.base = begin;
                    sine.count = block;
                    sine.cycle = {c0, period};
                    sine.reciprocal = 1.0 / period;
                    sine.halfUlpScale = period * 0x1p-53;
                    sine.everySample = period < 1.0;
                    sine.amplitude = 1000.0;
                    sine.margin = 0.5;
                    sine.mix = mix.data();
                    sine.offsets = offsets.data();
                    sine.retry = retry.data();
                    sine.step = binade.step;
                    ShapeRun shape;
                    shape.base = begin;
                    shape.count = block;
                    shape.cycle = {c0, period};
                    shape.reciprocal = 1.0 / period;
                    shape.everySample = period < 1.0;
                    shape.table = table.data();
                    shape.shapeCount = static_cast<std::int32_t>(table.size());
                    shape.slack = 1e9;
                    shape.mix = mix.data();
                    shape.offsets = offsets.data();
                    shape.retry = retry.data();
                    shape.step = binade.step;
                    for (int pass = 0; pass < 2; ++pass) {
                        std::fill(offsets.begin(), offsets.end(), NAN);
                        const std::size_t retries = pass == 0 ? kernel.runUnmodulated(sine)
                                                              : kernel.shapedUnmodulated(shape);
                        ASSERT_EQ(retries, block) << "pass " << pass;
                        for (std::uint32_t k = 0; k < block; ++k) {
                            ASSERT_EQ(retry[k], k);
                            ASSERT_EQ(offsets[k],
                                      static_cast<double>(begin + k) - cycleStarts[begin + k])
                                << "pass " << pass << ", index " << begin + k;
                        }
                        ASSERT_EQ(pass == 0 ? sine.cycle.start : shape.cycle.start,
                                  cycleStarts[begin + block - 1])
                            << "pass " << pass << ", block at " << begin;
                    }
                }
                if (period >= 1.0 + 0x1p-20 && period < 1e3 && period != 1.25 + 0x1p-36) {
                    EXPECT_GT(binadeBlocks, 250000 / static_cast<int>(block));
                }
            }
        }
    }
}

TEST(CycleStartClosedForm, CoversOnlyPeriodsWhereItIsProved) {
    EXPECT_FALSE(cyclestart::HasClosedForm(std::nextafter(1.0, 0.0)));
    EXPECT_FALSE(cyclestart::HasClosedForm(std::nextafter(1.0, 2.0)));
    EXPECT_FALSE(cyclestart::HasClosedForm(1.0 - std::ldexp(1.0, -23)));
    EXPECT_FALSE(cyclestart::HasClosedForm(1.0 + std::ldexp(1.0, -23)));
    EXPECT_FALSE(cyclestart::HasClosedForm(0.0));
    EXPECT_FALSE(cyclestart::HasClosedForm(-3.0));
    EXPECT_FALSE(cyclestart::HasClosedForm(HUGE_VAL));
    EXPECT_FALSE(cyclestart::HasClosedForm(NAN));
}

TEST(CycleStartClosedForm, EqualsTheSteppedRecurrenceForRandomPeriodsAndEnds) {
    std::mt19937 engine(31);
    std::uniform_real_distribution<double> frequency(20.0, 48000.0);
    std::uniform_real_distribution<double> high(192000.0, 5e6);
    std::uniform_real_distribution<double> nearRate(48000.0, 192000.0);
    std::uniform_int_distribution<std::uint32_t> end(0, 400000);
    for (int round = 0; round < 600; ++round) {
        const double f = round % 3 == 2   ? nearRate(engine)
                         : round % 4 == 0 ? high(engine)
                                          : frequency(engine);
        const double period = 96000.0 / f;
        if (!cyclestart::HasClosedForm(period)) continue;
        const std::uint32_t e = end(engine);
        SCOPED_TRACE("period " + std::to_string(period) + ", end " + std::to_string(e));
        ASSERT_EQ(cyclestart::CycleStartAfter(period, e), Stepped(period, e));
    }
}

// Over a buffer near its longest (2^32 samples, 12 hours), the sums drift from k * p by many
// periods, so an estimate of the count from last / p alone is far off. The result must still
// be the recurrence's: one of the sums c_n, with c_(n-1) due at the last index and c_n not.
TEST(CycleStartClosedForm, EndsOnTheRecurrencesOwnCycleStartOverTheLongestBuffers) {
    for (const double period : {1.0 + std::ldexp(1.0, -21), 96000.0 / 70000.0, 2.0 + 1e-9,
                                96000.0 / 30001.0, 96000.0 / 440.0, 0.75}) {
        for (const std::uint32_t end : {4294967295u, 3000000007u, 1u << 31}) {
            SCOPED_TRACE("period " + std::to_string(period) + ", end " + std::to_string(end));
            const double last = static_cast<double>(end - 1);
            const double c = cyclestart::CycleStartAfter(period, end);
            // The count n whose sum is c: the sums rise with n.
            std::uint64_t lo = 0, hi = std::uint64_t{1} << 33;
            while (lo < hi) {
                const std::uint64_t mid = lo + (hi - lo) / 2;
                if (cyclestart::AddPeriods(0.0, period, mid) < c) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            ASSERT_EQ(cyclestart::AddPeriods(0.0, period, lo), c);
            ASSERT_GT(lo, 0u);
            EXPECT_TRUE((last - cyclestart::AddPeriods(0.0, period, lo - 1)) >= period);
            if (period > 1.0) {
                EXPECT_FALSE((last - c) >= period);
            }
        }
    }
}

// The rest of an FM run: a constant period from whatever cycle start the run's first index
// left, caught up or lagging many periods behind after the period shrank, from early and
// late indices, over runs that cross binades of the cycle start.
TEST(CycleStartOfAConstantPeriod, EqualsTheSteppedRecurrenceFromAnyCycleStart) {
    const std::vector<double> periods = {0.3,
                                         0.75,
                                         1.0 - std::ldexp(1.0, -20),
                                         1.0 - std::ldexp(1.0, -21),
                                         1.0 - std::ldexp(1.0, -22),
                                         1.0,
                                         1.0 + std::ldexp(1.0, -22),
                                         1.0 + std::ldexp(1.0, -21),
                                         1.5,
                                         std::nextafter(2.0, 0.0),
                                         2.0,
                                         7.3,
                                         96000.0 / 220.0,
                                         1e5,
                                         0.0,
                                         -2.0,
                                         NAN,
                                         HUGE_VAL};
    std::mt19937 engine(5);
    for (double period : periods) {
        for (std::uint32_t lo : {1u, 3u, 8u, 9u, 131000u, 262100u, 3000000u}) {
            // Caught up (the cycle start one period or less behind), or lagging by 3 or 2000
            // periods, or by a fraction of a sample for periods below one.
            for (double lag : {0.0, 0.4, 1.0, 3.0, 2000.0}) {
                const double behind = std::isfinite(period) && period > 0.0 ? lag * period : lag;
                const double c =
                    std::max(0.0, std::floor(static_cast<double>(lo) - behind) -
                                      std::uniform_real_distribution<double>(0.0, 1.0)(engine));
                for (std::uint32_t count : {0u, 1u, 2u, 7u, 1000u, 200000u}) {
                    SCOPED_TRACE("period " + std::to_string(period) + ", from " +
                                 std::to_string(lo) + ", lag " + std::to_string(lag) + ", count " +
                                 std::to_string(count));
                    // The renderer's recurrence, in which a period that is not positive
                    // never advances.
                    double expected = c;
                    for (std::uint32_t i = lo; i < lo + count; ++i) {
                        if (period > 0.0 && (static_cast<double>(i) - expected) >= period)
                            expected = expected + period;
                    }
                    ASSERT_EQ(cyclestart::StepConstantPeriod(c, period, lo, lo + count), expected);
                }
            }
        }
    }
}

}  // namespace
}  // namespace brimsol::test
