// The sample rules as scalar functions: SplitMix64 and the TPDF dither against published
// values and a generator written here as a stream, the fade lengths and gains, the one rounding
// of the precise mix into each format (ties to even, clamps, not a number), and the classic
// mix's conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "render/SampleRules.h"

namespace brimsol {
namespace {

// SplitMix64 as it is usually written, a state that each call moves on by the golden gamma.
class SplitMix64Stream {
public:
    explicit SplitMix64Stream(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        // The state moves on before the mixing, so the first Next mixes the seed plus the
        // increment, not the seed itself.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t m_state;
};

TEST(SplitMix64, GivesThePublishedOutputsForSeeds0And1234567) {
    EXPECT_EQ(SplitMix64At(0, 0), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(SplitMix64At(0, 1), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(SplitMix64At(0, 2), 0x06C45D188009454Full);
    const std::uint64_t published[] = {6457827717110365317ull, 3203168211198807973ull,
                                       9817491932198370423ull, 4593380528125082431ull,
                                       16408922859458223821ull};
    for (std::uint64_t n = 0; n < 5; ++n) {
        EXPECT_EQ(SplitMix64At(1234567, n), published[n]) << "counter " << n;
    }
}

// Counter n must equal the (n+1)-th Next of a stream with the same seed, for 10000 counters per
// seed. SplitMix64At therefore keeps no state and can be called in any order.
TEST(SplitMix64, AtACounterEqualsTheStreamsOutputAtThatPosition) {
    for (const std::uint64_t seed : {0ull, 1ull, 4294967295ull, 0x123456789ull}) {
        SplitMix64Stream stream(seed);
        for (std::uint64_t n = 0; n < 10000; ++n) {
            ASSERT_EQ(SplitMix64At(seed, n), stream.Next()) << "seed " << seed << " counter " << n;
        }
    }
}

// The dither at index i must use stream outputs 2i and 2i+1. Each keeps its top 53 bits and is
// divided by 2^53, giving a uniform value in [0, 1). The sum less 1 lies in [-1, 1) and is formed
// in this order, so it matches bit for bit.
TEST(TpdfDither, IsTheSumOfTwoConsecutiveUniformsLessOneFromTheStream) {
    for (const std::uint32_t seed : {0u, 1u, 4294967295u}) {
        SplitMix64Stream stream(seed);
        for (std::uint64_t i = 0; i < 5000; ++i) {
            const double u0 = static_cast<double>(stream.Next() >> 11) / 9007199254740992.0;
            const double u1 = static_cast<double>(stream.Next() >> 11) / 9007199254740992.0;
            ASSERT_EQ(TpdfDither(seed, i), (u0 + u1) - 1.0) << "seed " << seed << " index " << i;
        }
    }
}

TEST(TpdfDither, IsTriangularOverMinusOneToOneAndDependsOnTheSeed) {
    // The sum of two uniforms on [0, 1) has variance 2/12 = 1/6. Shifted by 1, its two corner
    // triangles beyond |d| = 0.5 hold 1/8 each, leaving 3/4 inside.
    constexpr int kCount = 200000;
    double sum = 0.0;
    double squares = 0.0;
    int within = 0;  // |d| < 0.5 holds 3/4 of a triangular distribution
    int sameAsSeed2 = 0;
    for (int i = 0; i < kCount; ++i) {
        const double d = TpdfDither(1, static_cast<std::uint64_t>(i));
        ASSERT_GT(d, -1.0);
        ASSERT_LT(d, 1.0);
        sum += d;
        squares += d * d;
        within += std::fabs(d) < 0.5 ? 1 : 0;
        sameAsSeed2 += d == TpdfDither(2, static_cast<std::uint64_t>(i)) ? 1 : 0;
    }
    EXPECT_NEAR(sum / kCount, 0.0, 0.005);
    EXPECT_NEAR(squares / kCount, 1.0 / 6.0, 0.003) << "the variance of TPDF over (-1, 1)";
    EXPECT_NEAR(static_cast<double>(within) / kCount, 0.75, 0.005);
    // Seeds 1 and 2 must differ at every one of the 200000 indices.
    EXPECT_EQ(sameAsSeed2, 0);
}

// Rounding is half up: 0.001 × 44100 = 44.1 gives 44, and 0.0015 × 1000 = 1.5 gives 2. Zero and
// negative durations give 0.
TEST(SampleCount, IsTheDurationTimesTheRateRoundedHalfUp) {
    EXPECT_EQ(SampleCountAt(1.0, 96000), 96000u);
    EXPECT_EQ(SampleCountAt(0.001, 44100), 44u);  // 44.1
    EXPECT_EQ(SampleCountAt(0.0015, 1000), 2u);   // 1.5 rounds up
    EXPECT_EQ(SampleCountAt(0.001, 8000), 8u);
    EXPECT_EQ(SampleCountAt(1000.0, 384000), 384000000u);
    EXPECT_EQ(SampleCountAt(0.0, 48000), 0u);
    EXPECT_EQ(SampleCountAt(-1.0, 48000), 0u);
}

// The arguments are milliseconds, rate and sound length. The fade is ms × rate / 1000, rounded
// half up and capped at the sound length: 10 × 48000 / 1000 = 480, and NaN gives 0.
TEST(FadeLength, IsTheMillisecondsAtTheRateRoundedHalfUpAndCutToTheSound) {
    EXPECT_EQ(FadeLength(10.0, 48000, 4800), 480u);
    EXPECT_EQ(FadeLength(1.0, 44100, 44100), 44u);      // 44.1
    EXPECT_EQ(FadeLength(0.01, 48000, 4800), 0u);       // 0.48
    EXPECT_EQ(FadeLength(0.0104167, 48000, 4800), 1u);  // 0.5000016
    EXPECT_EQ(FadeLength(0.0, 384000, 10), 0u);
    EXPECT_EQ(FadeLength(1000000.0, 384000, 384000000), 384000000u);
    EXPECT_EQ(FadeLength(1000000.0, 384000, 7), 7u) << "a fade longer than the sound is cut";
    EXPECT_EQ(FadeLength(std::nan(""), 48000, 7), 0u);
    // A 10 ms fade in at 96000 is 960 samples, cut to 500. A 2.5 ms fade out is 240.
    const FadeLengths both = FadeLengthsAt(10.0, 2.5, 96000, 500);
    EXPECT_EQ(both.fadeIn, 500u);
    EXPECT_EQ(both.fadeOut, 240u);
}

TEST(FadeGain, RisesFromZeroToOneInEitherShape) {
    EXPECT_EQ(FadeGain(FadeShape::RaisedCosine, 0.0), 0.0);
    EXPECT_EQ(FadeGain(FadeShape::RaisedCosine, 1.0), 1.0);  // cos(pi) is -1 exactly
    // cos(pi / 2) is 6.1e-17 in doubles: the gain at the middle lies one ulp below 0.5.
    EXPECT_EQ(FadeGain(FadeShape::RaisedCosine, 0.5), 0.49999999999999994);
    // The raised cosine is (1 - cos(πx)) / 2. At x = 0.25 that is (1 - √2/2) / 2 = (2 - √2) / 4.
    EXPECT_NEAR(FadeGain(FadeShape::RaisedCosine, 0.25), (2.0 - std::sqrt(2.0)) / 4.0, 1e-16);
    EXPECT_EQ(FadeGain(FadeShape::Linear, 0.0), 0.0);
    EXPECT_EQ(FadeGain(FadeShape::Linear, 0.25), 0.25);
    EXPECT_EQ(FadeGain(FadeShape::Linear, 1.0), 1.0);
}

struct FadeCase {
    const char* name;
    std::uint32_t count;
    FadeLengths fades;
    FadeShape shape;
    std::vector<double> gains;  // ApplyFades of amplitude 1 at each index
};

void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.name;
}

class Fades : public ::testing::TestWithParam<FadeCase> {};

// The gain is ApplyFades at amplitude 1 and must match exactly. At -3 the result only has to be
// within 4 ulps of -3 times the gain.
TEST_P(Fades, ScaleTheAmplitudeAtEachIndexAsTheRuleSays) {
    const FadeCase& c = GetParam();
    ASSERT_EQ(c.gains.size(), c.count);
    for (std::uint32_t i = 0; i < c.count; ++i) {
        EXPECT_EQ(ApplyFades(1.0, i, c.count, c.fades, c.shape), c.gains[i]) << "index " << i;
        EXPECT_DOUBLE_EQ(ApplyFades(-3.0, i, c.count, c.fades, c.shape), -3.0 * c.gains[i]);
    }
}

const double kHalf = 0.49999999999999994;  // the raised cosine at x = 0.5

// A linear fade in over n gives i / n. A fade out over n gives (count - 1 - i) / n on the last n
// indices: with 6 samples and 4 out, index 2 gives 3/4 and index 5 gives 0. Where the fades
// overlap, their gains multiply: with 4 samples, 4 in and 4 out, index 1 is 1/4 × 2/4.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fades,
    ::testing::Values(
        FadeCase{"no_fades_leave_every_sample", 4, {0, 0}, FadeShape::RaisedCosine, {1, 1, 1, 1}},
        FadeCase{"linear_in_over_four_samples",
                 6,
                 {4, 0},
                 FadeShape::Linear,
                 {0, 0.25, 0.5, 0.75, 1, 1}},
        FadeCase{"linear_out_over_four_samples_ends_on_zero",
                 6,
                 {0, 4},
                 FadeShape::Linear,
                 {1, 1, 0.75, 0.5, 0.25, 0}},
        FadeCase{"raised_cosine_in_and_out_over_two_samples",
                 5,
                 {2, 2},
                 FadeShape::RaisedCosine,
                 {0, kHalf, 1, kHalf, 0}},
        FadeCase{"overlapping_fades_multiply",
                 4,
                 {4, 4},
                 FadeShape::Linear,
                 {0, 0.25 * 0.5, 0.5 * 0.25, 0}},
        FadeCase{"a_one_sample_sound_faded_either_way_is_zero", 1, {1, 0}, FadeShape::Linear, {0}},
        FadeCase{"a_fade_of_the_whole_sound_in_and_out",
                 3,
                 {3, 3},
                 FadeShape::Linear,
                 {0, (1.0 / 3.0) * (1.0 / 3.0), 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// pcm16 and pcm24 are the expected results for the same accumulator, given in 16-bit units. The
// 24-bit value is the accumulator × 256.
struct QuantiseCase {
    const char* name;
    double accumulator;
    double dither;
    std::int16_t pcm16;
    std::int32_t pcm24;
};

void PrintTo(const QuantiseCase& c, std::ostream* os) {
    *os << c.name;
}

class PreciseQuantisation : public ::testing::TestWithParam<QuantiseCase> {};

TEST_P(PreciseQuantisation, RoundsOnceToNearestTiesToEvenWithinTheFormatsRange) {
    const QuantiseCase& c = GetParam();
    EXPECT_EQ(QuantisePrecise16(c.accumulator, c.dither), c.pcm16);
    EXPECT_EQ(QuantisePrecise24(c.accumulator, c.dither), c.pcm24);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::nan("");
constexpr double k24Lsb = 1.0 / 256.0;  // one 24-bit step in 16-bit units

// The dither is added in steps of the target format. 10.25 + 0.375 = 10.625 rounds to 11, while
// 10.25 × 256 + 0.375 = 2624.375 rounds to 2624. Other cases: 32767.6 × 256 = 8388505.6 gives
// 8388506, 32768 × 256 = 8388608 clamps to 8388607, and -2.3 × 256 = -588.8 goes to -589.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreciseQuantisation,
    ::testing::Values(
        QuantiseCase{"zero", 0.0, 0.0, 0, 0},
        QuantiseCase{"a_half_goes_to_the_even_zero", 0.5, 0.0, 0, 128},
        QuantiseCase{"one_and_a_half_goes_to_two", 1.5, 0.0, 2, 384},
        QuantiseCase{"two_and_a_half_goes_to_two", 2.5, 0.0, 2, 640},
        QuantiseCase{"minus_a_half_goes_to_zero", -0.5, 0.0, 0, -128},
        QuantiseCase{"minus_one_and_a_half_goes_to_minus_two", -1.5, 0.0, -2, -384},
        QuantiseCase{"negative_samples_are_not_lifted", -2.3, 0.0, -2, -589},  // -588.8
        QuantiseCase{"just_below_a_half", 0.49999999999999994, 0.0, 0, 128},
        QuantiseCase{"half_a_24_bit_step_ties_to_even", 0.5 * k24Lsb, 0.0, 0, 0},
        QuantiseCase{"one_and_a_half_24_bit_steps", 1.5 * k24Lsb, 0.0, 0, 2},
        QuantiseCase{"full_scale", 32767.0, 0.0, 32767, 8388352},
        QuantiseCase{"above_full_scale_clamps", 32767.6, 0.0, 32767, 8388506},
        QuantiseCase{"the_24_bit_range_ends_below_32768", 32768.0, 0.0, 32767, 8388607},
        QuantiseCase{"far_above_clamps", 1e300, 0.0, 32767, 8388607},
        QuantiseCase{"the_lowest_sample", -32768.0, 0.0, -32768, -8388608},
        QuantiseCase{"far_below_clamps", -40000.0, 0.0, -32768, -8388608},
        QuantiseCase{"infinity_clamps", kInf, 0.0, 32767, 8388607},
        QuantiseCase{"minus_infinity_clamps", -kInf, 0.0, -32768, -8388608},
        QuantiseCase{"not_a_number_gives_zero", kNan, 0.0, 0, 0},
        QuantiseCase{"dither_is_added_before_the_rounding", 10.25, 0.375, 11, 2624},  // 2624.375
        QuantiseCase{"dither_can_make_a_tie", 0.25, 0.25, 0, 64},
        QuantiseCase{"dither_on_full_scale_still_clamps", 32767.0, 0.9, 32767, 8388353},
        QuantiseCase{"dither_on_not_a_number_gives_zero", kNan, 0.7, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// -0.50000000000000011 is one ulp past -0.5, not a tie, so it goes to -1. 4503599627370495.5 is
// 2^52 - 0.5, a tie among the largest doubles that still hold halves, and goes to the even 2^52.
TEST(RoundHalfToEven, RoundsTiesToTheEvenNeighbourOnEitherSideOfZero) {
    const double cases[][2] = {{0.5, 0.0},
                               {1.5, 2.0},
                               {2.5, 2.0},
                               {3.5, 4.0},
                               {-0.5, 0.0},
                               {-1.5, -2.0},
                               {-2.5, -2.0},
                               {-3.5, -4.0},
                               {0.49999999999999994, 0.0},
                               {-0.50000000000000011, -1.0},
                               {2.5000000000000004, 3.0},
                               {-7.25, -7.0},
                               {8388606.5, 8388606.0},
                               {-8388607.5, -8388608.0},
                               {4503599627370495.5, 4503599627370496.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfToEven(c[0]), c[1]) << c[0];
    }
}

// The quotient by 32768 is rounded once to float, ties to even. Values beyond float range,
// infinities included, become ±float max, and NaN becomes 0.
TEST(PreciseQuantisationFloat, DividesBy32768AndRoundsToFloat32) {
    EXPECT_EQ(QuantisePreciseFloat(0.0), 0.0f);
    EXPECT_EQ(QuantisePreciseFloat(32768.0), 1.0f);
    EXPECT_EQ(QuantisePreciseFloat(-32768.0), -1.0f);
    EXPECT_EQ(QuantisePreciseFloat(65536.0), 2.0f) << "float samples may lie beyond full scale";
    EXPECT_EQ(QuantisePreciseFloat(1.0), 1.0f / 32768.0f);
    // 1 + 2^-24 lies halfway between 1 and the next float: to the even one, 1.
    EXPECT_EQ(QuantisePreciseFloat(32768.0 * (1.0 + std::ldexp(1.0, -24))), 1.0f);
    // 1 + 3 x 2^-24 lies halfway between 1 + 2^-23 and 1 + 2^-22: to the even one.
    EXPECT_EQ(QuantisePreciseFloat(32768.0 * (1.0 + 3.0 * std::ldexp(1.0, -24))),
              1.0f + std::ldexp(1.0f, -22));
    // The double quotient 0.1 / 32768 is converted to float once.
    EXPECT_EQ(QuantisePreciseFloat(0.1), static_cast<float>(0.1 / 32768.0));
    EXPECT_EQ(QuantisePreciseFloat(1e300), std::numeric_limits<float>::max());
    EXPECT_EQ(QuantisePreciseFloat(kInf), std::numeric_limits<float>::max());
    EXPECT_EQ(QuantisePreciseFloat(-kInf), -std::numeric_limits<float>::max());
    EXPECT_EQ(QuantisePreciseFloat(kNan), 0.0f);
}

// A NaN contribution leaves the accumulator as it was. Infinity is added like any other value.
TEST(PreciseMix, SkipsAContributionThatIsNotANumber) {
    EXPECT_EQ(AddPreciseContribution(2.5, 0.25), 2.75);
    EXPECT_EQ(AddPreciseContribution(2.5, kNan), 2.5);
    EXPECT_EQ(AddPreciseContribution(2.5, kInf), kInf);
}

TEST(ClassicMix, ItsSamplesBecome24BitTimes256AndFloatOver32768) {
    EXPECT_EQ(ClassicTo24(0), 0);
    EXPECT_EQ(ClassicTo24(1), 256);
    EXPECT_EQ(ClassicTo24(32767), 8388352);
    EXPECT_EQ(ClassicTo24(-32768), -8388608);
    EXPECT_EQ(ClassicTo24(-1), -256);
    EXPECT_EQ(ClassicToFloat(-32768), -1.0f);
    EXPECT_EQ(ClassicToFloat(16384), 0.5f);
    EXPECT_EQ(ClassicToFloat(1), std::ldexp(1.0f, -15));
    EXPECT_EQ(ClassicToFloat(32767), 32767.0f / 32768.0f);
    // Each of the 65536 samples is exact as a float, because the float's 24-bit significand holds
    // any 16-bit integer. Scaling back by 32768 therefore gives s.
    for (int s = -32768; s <= 32767; ++s) {
        ASSERT_EQ(static_cast<double>(ClassicToFloat(static_cast<std::int16_t>(s))) * 32768.0, s)
            << "every 16-bit sample is exact as a float";
    }
}

TEST(PreciseRuns, AnySplitIntoRunsGivesTheSameSamplesAsTheWholeSound) {
    // Runs of 255 or 4096 leave a last run of 62 or 1815 samples.
    constexpr std::size_t kCount = 10007;
    std::vector<double> acc(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        // The values stay within ±30000.37, inside the 16-bit range.
        acc[i] = 30000.0 * std::sin(0.01 * static_cast<double>(i)) + 0.37;
    }
    std::vector<std::int16_t> whole16(kCount);
    std::vector<std::int32_t> whole24(kCount);
    // The third argument is the index of the run's first sample, so sample i gets TpdfDither(77,
    // i), seed 77, in whichever run it falls.
    QuantisePrecise16Run(acc.data(), kCount, 0, true, 77, whole16.data());
    QuantisePrecise24Run(acc.data(), kCount, 0, true, 77, whole24.data());
    for (std::size_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(whole16[i], QuantisePrecise16(acc[i], TpdfDither(77, i)));
        ASSERT_EQ(whole24[i], QuantisePrecise24(acc[i], TpdfDither(77, i)));
    }
    for (const std::size_t run : {std::size_t{1}, std::size_t{255}, std::size_t{4096}}) {
        std::vector<std::int16_t> split16(kCount);
        std::vector<std::int32_t> split24(kCount);
        for (std::size_t at = 0; at < kCount; at += run) {
            const std::size_t n = std::min(run, kCount - at);
            // Each run passes its start, at, so its dither indices match those of the whole sound.
            QuantisePrecise16Run(acc.data() + at, n, at, true, 77, split16.data() + at);
            QuantisePrecise24Run(acc.data() + at, n, at, true, 77, split24.data() + at);
        }
        EXPECT_EQ(split16, whole16) << "runs of " << run;
        EXPECT_EQ(split24, whole24) << "runs of " << run;
    }
    std::vector<std::int16_t> plain(kCount);
    // With dither off, sample 0 must match quantisation with a dither of 0.
    QuantisePrecise16Run(acc.data(), kCount, 0, false, 77, plain.data());
    EXPECT_EQ(plain[0], QuantisePrecise16(acc[0], 0.0));
    std::vector<float> floats(kCount);
    QuantisePreciseFloatRun(acc.data(), kCount, floats.data());
    // The float run takes no dither or index, and only its last sample is compared.
    EXPECT_EQ(floats[kCount - 1], QuantisePreciseFloat(acc[kCount - 1]));
}

}  // namespace
}  // namespace brimsol
