// The voice renderer's defined results, checked on RenderVoice and on every VoiceRenderer
// variant: the worked examples, and the rules for inputs outside the usual range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RenderTestSupport.h"

namespace brimsol::test {
namespace {

// The sine of this is 1, so a 0 Hz partial with this phase adds its whole amplitude at every
// sample.
constexpr double kHalfPi = 3.141592653589793 / 2.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
    std::string behaviour;
    TestVoice voice;
    std::vector<std::int16_t> before;    // the buffer before the voice
    std::vector<std::int16_t> expected;  // the buffer after it
};

// Cycles the pattern until there are count entries. {250, 500, 750, 1000} over 12 repeats three
// times.
std::vector<std::int16_t> Repeat(const std::vector<std::int16_t>& pattern, std::size_t count) {
    std::vector<std::int16_t> out;
    while (out.size() < count) out.push_back(pattern[out.size() % pattern.size()]);
    return out;
}

TestVoice Shaped(double frequency, double amplitude, std::vector<std::int16_t> shape,
                 std::uint16_t peak) {
    TestVoice voice = TestVoice::Partial(frequency, amplitude);
    voice.shape = MakeSource(shape);
    voice.shapePeak = peak;
    return voice;
}

TestVoice WithVolume(TestVoice voice, double volumeAdjust) {
    voice.volumeAdjust = volumeAdjust;
    return voice;
}

TestVoice WithAm(TestVoice voice, std::vector<std::int16_t> samples) {
    voice.amplitudeModulation = MakeSource(samples);
    return voice;
}

TestVoice WithFm(TestVoice voice, std::vector<std::int16_t> samples) {
    voice.frequencyModulation = MakeSource(samples);
    return voice;
}

std::vector<Case> WorkedExamples() {
    std::vector<Case> cases;
    // The 96000.0 / 4 cases give a 4-sample period, so 1000 Hz has a period of 96. Sample k is
    // then 10000 sin(2πk/96): k = 1 gives 654.0 and k = 2 gives 1305.3.
    cases.push_back({"a 1000 Hz sine of amplitude 10000 rises 0, 654, 1305, 1951, 2588, 3214",
                     TestVoice::Partial(1000, 10000),
                     std::vector<std::int16_t>(6, 0),
                     {0, 654, 1305, 1951, 2588, 3214}});
    // The scale is amplitude over shape peak: 1000 / 4000 times 1000 gives 250.
    cases.push_back({"a shape with a period of 4 samples repeats its scaled samples",
                     Shaped(96000.0 / 4, 1000, {1000, 2000, 3000, 4000}, 4000),
                     std::vector<std::int16_t>(12, 0), Repeat({250, 500, 750, 1000}, 12)});
    cases.push_back(
        {"a shape with a period of half a sample stays on its last sample after sample 0",
         Shaped(192000, 1000, {1, 2, 3, 4}, 4),
         std::vector<std::int16_t>(6, 0),
         {250, 1000, 1000, 1000, 1000, 1000}});
    // 1000 sin(0.5) is 479.4, which becomes 479.
    cases.push_back({"a 0 Hz sine holds amplitude times the sine of its phase",
                     TestVoice::Partial(0, 1000, 0.5), std::vector<std::int16_t>(5, 0),
                     std::vector<std::int16_t>(5, 479)});
    // Rounding is on the sum: sample + contribution + 0.5, truncated toward zero, then saturated.
    // -32000 + 1000 + 0.5 = -30999.5 gives -30999, and 32000 + 1000.5 saturates to 32767.
    cases.push_back({"sums beyond full scale saturate after the addition",
                     TestVoice::Partial(0, 1000, kHalfPi),
                     {32000, -32000},
                     {32767, -30999}});
    cases.push_back({"a negative volume adjustment subtracts and saturates at -32768",
                     WithVolume(TestVoice::Partial(0, 1000, kHalfPi), -1),
                     {32000, -32000},
                     {31000, -32768}});
    // The contribution is amplitude 1 times the volume. 0.5 + 0.5 = 1 gives 1, 0.99 gives 0, -0.9
    // + 0.5 = -0.4 gives 0, and -1.6 + 0.5 = -1.1 gives -1.
    for (const auto& [volume, result] :
         std::vector<std::pair<double, std::int16_t>>{{0.5, 1}, {0.49, 0}, {-0.9, 0}, {-1.6, -1}}) {
        cases.push_back(
            {"adding 0.5 and truncating rounds a contribution of " + std::to_string(volume),
             WithVolume(TestVoice::Partial(0, 1, kHalfPi), volume),
             {0},
             {result}});
    }
    // Sample 0 of a phase-0 sine is 0, so -3 + 0 + 0.5 = -2.5 truncates to -2.
    cases.push_back({"a contribution of 0 raises a negative sample by one and keeps a positive one",
                     TestVoice::Partial(1000, 1000),
                     {-3},
                     {-2}});
    cases.push_back(
        {"a contribution of 0 keeps a positive sample", TestVoice::Partial(1000, 1000), {5}, {5}});
    // A contribution of 0 would lift -3 to -2, so an untouched buffer shows these partials are
    // skipped, not added as 0.
    for (double amplitude : {0.0, -5.0, kNaN}) {
        cases.push_back(
            {"a partial of amplitude " + std::to_string(amplitude) + " leaves the buffer untouched",
             TestVoice::Partial(1000, amplitude),
             {-3, -1, 7},
             {-3, -1, 7}});
    }
    {
        // harmonicCount overrides the one-per-frequency count even though a frequency is given.
        TestVoice none = TestVoice::Partial(1000, 1000, kHalfPi);
        none.harmonicCount = 0;
        cases.push_back({"a harmonic count of 0 renders nothing", none, {-3, 4}, {-3, 4}});
        none.harmonicCount = -7;
        cases.push_back({"a negative harmonic count renders nothing", none, {-3, 4}, {-3, 4}});
    }
    cases.push_back({"an empty buffer renders nothing", TestVoice::Partial(1000, 1000), {}, {}});
    // Four source samples are spread over eight buffer samples, two each. The factors are 1, 2, 0
    // and 1 - 32768/32767, whose product with 1000 is about -0.03 and rounds to 0.
    cases.push_back(
        {"an AM source is stretched over the buffer and scales the amplitude by 1 + s/32767",
         WithAm(TestVoice::Partial(0, 1000, kHalfPi), {0, 32767, -32767, -32768}),
         std::vector<std::int16_t>(8, 0),
         {1000, 1000, 2000, 2000, 0, 0, 0, 0}});
    // A factor of 32767/32767 = 1 makes the period 8. At sample 5, 1000 sin(5π/4) is -707.1, plus
    // 0.5 is -706.6, truncated to -706.
    cases.push_back({"an FM sample of 32767 doubles the period",
                     WithFm(TestVoice::Partial(96000.0 / 4, 1000), {32767}),
                     std::vector<std::int16_t>(10, 0),
                     {0, 707, 1000, 707, 0, -706, -999, -706, 0, 707}});
    // Amplitude 32767 times AM factor 2 gives 65534 before the addition.
    cases.push_back({"a shaped contribution beyond full scale saturates instead of wrapping",
                     WithAm(Shaped(1000, 32767, {32767}, 32767), {32767}),
                     std::vector<std::int16_t>(4, 0), std::vector<std::int16_t>(4, 32767)});
    cases.push_back({"a shaped contribution below -32768 saturates instead of wrapping",
                     WithAm(Shaped(1000, 32767, {-32768}, 32767), {32767}),
                     std::vector<std::int16_t>(3, -100), std::vector<std::int16_t>(3, -32768)});
    // Period 2. -32768 × 1000 / 32768 is -1000, and -1000 + 0.5 truncates to -999.
    cases.push_back({"a shape peak of 32768 scales -32768 to -1000 and 16384 to 500",
                     Shaped(96000.0 / 2, 1000, {-32768, 16384}, 32768),
                     std::vector<std::int16_t>(6, 0), Repeat({-999, 500}, 6)});
    // Both shape cases round like a zero contribution: -3 becomes -2 and 3 stays.
    cases.push_back({"a shape peak of 0 contributes 0 at every sample",
                     Shaped(1000, 1000, {0, 0}, 0),
                     {-3, 3},
                     {-2, 3}});
    cases.push_back({"a present shape with no samples contributes 0 at every sample",
                     Shaped(1000, 1000, {}, 100),
                     {-3, 3},
                     {-2, 3}});
    return cases;
}

std::vector<Case> MendedRules() {
    std::vector<Case> cases;
    // The voice for the cases below: period 4, amplitude 1000, no sources.
    const TestVoice sine = TestVoice::Partial(96000.0 / 4, 1000);
    const std::vector<std::int16_t> before = {-3, 100, -200, 0, 5, -7, 8, 9, 10};
    {
        TestVoice am = sine;
        am.amplitudeModulation = EmptySource();
        // The expected samples are RenderVoice's result for the same voice without the source.
        cases.push_back({"an AM source with 0 samples acts as an absent source", am, before,
                         Reference(before, sine.Params())});
        TestVoice fm = sine;
        fm.frequencyModulation = EmptySource();
        cases.push_back({"an FM source with 0 samples acts as an absent source", fm, before,
                         Reference(before, sine.Params())});
        TestVoice shapedFm = Shaped(96000.0 / 3, 900, {100, -50, 300}, 300);
        // Taken before the empty sources are set, so it is the shaped voice with neither source.
        const std::vector<std::int16_t> plain = Reference(before, shapedFm.Params());
        shapedFm.frequencyModulation = EmptySource();
        shapedFm.amplitudeModulation = EmptySource();
        cases.push_back({"empty AM and FM sources on a shaped voice act as absent sources",
                         shapedFm, before, plain});
    }
    cases.push_back({"frequency modulation of a 0 Hz partial is ignored",
                     WithFm(TestVoice::Partial(0, 1000, 0.5), {-32768, -32767, 0, 32767}),
                     std::vector<std::int16_t>(8, 0), std::vector<std::int16_t>(8, 479)});
    // A 0 Hz shaped partial stays on its first shape sample: 400 / 400 × 1000 = 1000.
    cases.push_back({"frequency modulation of a 0 Hz shaped partial is ignored",
                     WithFm(Shaped(0, 1000, {400, 100}, 400), {-32768, 32767}),
                     std::vector<std::int16_t>(4, 0), std::vector<std::int16_t>(4, 1000)});
    // Period 4; the FM samples give periods 4, 0, -1/8191.75 and 4 over two samples each.
    // Samples 2 to 5 stay as they were (-3, not -2), and since the cycle start did not move
    // on the non-positive periods, sample 6 sits at 1.5 cycles (sin(3 pi) ~ 0, giving -2).
    cases.push_back(
        {"FM samples of -32767 and -32768 leave samples unchanged and do not move the cycle start",
         WithFm(sine, {0, -32767, -32768, 0}),
         std::vector<std::int16_t>(8, -3),
         {-2, 997, -3, -3, -3, -3, -2, -1002}});
    // Samples 0 and 1 give 250 - 3 + 0.5 and 500 - 3 + 0.5, truncated to 247 and 497. At sample 6
    // the offset from the frozen cycle start is 6, past the 4-sample period, so the last shape
    // sample holds (997). At sample 7 the cycle start has moved to 4, and offset 3 is the last
    // sample too.
    cases.push_back(
        {"FM samples of -32767 and -32768 leave a shaped partial's samples unchanged",
         WithFm(Shaped(96000.0 / 4, 1000, {1000, 2000, 3000, 4000}, 4000), {0, -32767, -32768, 0}),
         std::vector<std::int16_t>(8, -3),
         {247, 497, -3, -3, -3, -3, 997, 997}});
    // The base period of -1 (96000 / -96000) times 1 + (-32768/32767) gives a tiny positive
    // period. The single shape sample at peak then makes each contribution 32767, and 32767.5
    // truncates to 32767.
    cases.push_back({"a negative base period made positive by an FM sample of -32768 renders",
                     WithFm(Shaped(-96000.0, 32767, {1000}, 1000), {-32768}),
                     std::vector<std::int16_t>(3, 0), std::vector<std::int16_t>(3, 32767)});
    cases.push_back({"a NaN frequency adds nothing",
                     TestVoice::Partial(kNaN, 1000, kHalfPi),
                     {-3, 4},
                     {-3, 4}});
    cases.push_back({"an infinite frequency (period 0) adds nothing",
                     TestVoice::Partial(kInf, 1000, kHalfPi),
                     {-3, 4},
                     {-3, 4}});
    cases.push_back({"a negative frequency (negative period) adds nothing",
                     TestVoice::Partial(-1000, 1000, kHalfPi),
                     {-3, 4},
                     {-3, 4}});
    // A NaN contribution keeps -3 as -3, where a contribution of 0 would give -2.
    cases.push_back({"a NaN phase keeps every sample",
                     TestVoice::Partial(1000, 1000, kNaN),
                     {-3, 4, 0},
                     {-3, 4, 0}});
    cases.push_back({"an infinite phase keeps every sample",
                     TestVoice::Partial(1000, 1000, kInf),
                     {-3, 4, 0},
                     {-3, 4, 0}});
    // Period 4 from phase 0: samples 0 and 4 start a cycle, where 0 × infinity is NaN and the
    // sample is kept. Sample 2, half a cycle in, saturates high, so its sine there is not an exact
    // 0.
    cases.push_back(
        {"an infinite amplitude saturates except where the sine is 0 (0 x inf keeps the sample)",
         TestVoice::Partial(96000.0 / 4, kInf),
         {-3, 0, 0, 0, 0},
         {-3, 32767, 32767, -32768, 0}});
    cases.push_back({"a NaN volume adjustment keeps every sample",
                     WithVolume(TestVoice::Partial(0, 1000, kHalfPi), kNaN),
                     {-3, 4},
                     {-3, 4}});
    // Period 2 with phase π/2 gives sines 1, -1 and 1, so each infinite contribution saturates to
    // the limit of its sign.
    cases.push_back({"an infinite volume adjustment saturates every sample",
                     WithVolume(TestVoice::Partial(96000.0 / 2, 1000, kHalfPi), kInf),
                     {-3, 4, 6},
                     {32767, -32768, 32767}});
    // Sample 0 uses shape value 0, so infinity × 0 is NaN and -3 is kept. Sample 1 uses 5 and
    // saturates.
    cases.push_back(
        {"a huge amplitude on a shape sample of 0 keeps the sample (NaN) and saturates elsewhere",
         Shaped(96000.0 / 2, kInf, {0, 5}, 5),
         {-3, 4, 6, 7},
         {-3, 32767, 6, 32767}});
    cases.push_back({"a huge amplitude saturates a sine partial",
                     TestVoice::Partial(0, 1e300, kHalfPi),
                     {-32768, 0},
                     {32767, 32767}});
    // A period of 1e-6 samples: the cycle start falls behind by almost a sample at every
    // sample and the shape position grows past the range of a 32-bit integer.
    cases.push_back({"a tiny period with a cycle start far behind stays on the last shape sample",
                     Shaped(9.6e10, 1000, {100, 200, 400}, 400), std::vector<std::int16_t>(3000, 0),
                     [] {
                         std::vector<std::int16_t> out(3000, 1000);
                         out[0] = 250;
                         return out;
                     }()});
    // Sample 0 gives 100 / 200 × 1000 = 500.
    cases.push_back({"a period of 1e-301 samples stays on the last shape sample after sample 0",
                     Shaped(1e306, 1000, {100, 200}, 200),
                     std::vector<std::int16_t>(4, 0),
                     {500, 1000, 1000, 1000}});
    // 96000 / 1e-320 lies beyond the largest double. The result equals the 0 Hz case: 1000
    // sin(0.5) gives 479.
    cases.push_back({"a subnormal frequency acts as 0 Hz", TestVoice::Partial(1e-320, 1000, 0.5),
                     std::vector<std::int16_t>(3, 0), std::vector<std::int16_t>(3, 479)});
    return cases;
}

class RendererBehaviour : public ::testing::TestWithParam<Renderer> {
protected:
    // Each case renders into a copy of its before buffer. The VoiceParams point into c.voice,
    // which lives in cases for the whole loop.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.behaviour);
            std::vector<std::int16_t> samples = c.before;
            const VoiceParams params = c.voice.Params();
            GetParam().render(samples, params);
            EXPECT_EQ(samples, c.expected);
        }
    }
};

TEST_P(RendererBehaviour, GivesTheWorkedExampleSamples) {
    Check(WorkedExamples());
}

TEST_P(RendererBehaviour, FollowsTheRulesForEmptySourcesBadPeriodsAndNonFiniteValues) {
    Check(MendedRules());
}

TEST_P(RendererBehaviour, AddsSeveralVoicesOneAfterAnotherWithSaturationBetweenThem) {
    // 20000 + 20000 saturates to 32767 before -20000 brings it down: the order shows.
    std::vector<std::int16_t> samples(3, 0);
    const TestVoice up = TestVoice::Partial(0, 20000, kHalfPi);
    const TestVoice down = WithVolume(TestVoice::Partial(0, 20000, kHalfPi), -1);
    GetParam().render(samples, up.Params());
    GetParam().render(samples, up.Params());
    GetParam().render(samples, down.Params());
    // Without saturation after the second voice, the buffer would end at 20000.
    EXPECT_EQ(samples, std::vector<std::int16_t>(3, 12767));
}

// Test names come from Renderer::name.
INSTANTIATE_TEST_SUITE_P(EveryRenderer, RendererBehaviour, ::testing::ValuesIn(AllRenderers()),
                         [](const ::testing::TestParamInfo<Renderer>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace brimsol::test
