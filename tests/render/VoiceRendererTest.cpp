// VoiceRenderer against RenderVoice: random voices over random buffers, random block and
// Seek splits, and sums placed right at the rounding boundaries where a vector sine could
// round differently from the C library's.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "SineMix.h"
#include "render/RenderVoice.h"
#include "render/VoiceRenderer.h"
#include "sources/SampleSources.h"

namespace brimsol {
inline void PrintTo(const SineKernel& kernel, std::ostream* out) {
    *out << kernel.name;
}
}  // namespace brimsol

namespace brimsol::test {
namespace {

class Random {
public:
    explicit Random(unsigned seed) : m_engine(seed) {}
    double Uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(m_engine);
    }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    bool Chance(double p) { return Uniform(0.0, 1.0) < p; }
    std::int16_t Sample() { return static_cast<std::int16_t>(Int(-32768, 32767)); }
    std::vector<std::int16_t> Samples(int count, int magnitude = 32767) {
        std::vector<std::int16_t> out(count);
        for (auto& s : out) {
            s = Chance(0.05) ? (Chance(0.5) ? -32768 : 32767)
                             : static_cast<std::int16_t>(Int(-magnitude, magnitude));
        }
        return out;
    }

private:
    std::mt19937 m_engine;
};

// A sample already holding `existing`, a volume adjustment, and the smallest amplitude at
// which sin * amplitude * volume carries the sum exactly onto the next whole number 1000
// away: the sum then lies on a rounding boundary. None when the bisection finds none.
struct BoundaryCase {
    std::int16_t existing = 0;
    double volume = 1.0;
    double amplitude = 0.0;
};

std::optional<BoundaryCase> AmplitudeOnABoundary(double sine, Random& random) {
    const std::int16_t existing = random.Chance(0.5) ? 0 : (random.Chance(0.5) ? 31767 : -5000);
    const double volume = random.Chance(0.5) ? 1.0 : -0.75;
    const double target = existing + (sine * volume > 0 ? 1000.0 : -1000.0);
    auto rounded = [&](double amplitude) {
        const double t = (existing + 0.5) + (sine * amplitude) * volume;
        return std::trunc(std::max(-32768.0, std::min(32767.0, t)));
    };
    // The sum moves toward the target as the amplitude grows: bisect for the smallest
    // amplitude at which it gets there.
    auto reached = [&](double amplitude) {
        return target > existing ? rounded(amplitude) >= target : rounded(amplitude) <= target;
    };
    double lo = 998.0 / std::fabs(sine * volume);
    double hi = 1002.0 / std::fabs(sine * volume);
    if (reached(lo) || !reached(hi)) return std::nullopt;
    for (int step = 0; step < 200; ++step) {
        const double mid = lo + (hi - lo) / 2.0;
        if (mid == lo || mid == hi) break;
        (reached(mid) ? hi : lo) = mid;
    }
    if (rounded(hi) != target) return std::nullopt;
    return BoundaryCase{existing, volume, hi};
}

TestVoice RandomVoice(Random& random) {
    TestVoice voice;
    const int partials = random.Int(1, 25);
    const double main = random.Chance(0.1) ? 0.0 : random.Uniform(20.0, 4000.0);
    const int n = random.Int(1, 8);
    for (int k = 0; k < partials; ++k) {
        double frequency = main * (n + k) / n;
        if (random.Chance(0.05)) frequency = random.Uniform(20000.0, 200000.0);  // periods < 5
        voice.frequencies.push_back(frequency);
        double amplitude = random.Uniform(0.0, 12000.0);
        if (random.Chance(0.1)) amplitude = 0.0;
        if (random.Chance(0.05)) amplitude = -amplitude;
        if (random.Chance(0.05)) amplitude = random.Uniform(20000.0, 70000.0);
        voice.amplitudes.push_back(amplitude);
        voice.phases.push_back(random.Uniform(-7.0, 7.0));
    }
    if (random.Chance(0.3)) {
        voice.shape = MakeSource(random.Samples(random.Int(1, 400)));
        voice.shapePeak = random.Chance(0.1) ? static_cast<std::uint16_t>(random.Int(0, 32768))
                                             : PeakMagnitude(voice.shape);
    }
    if (random.Chance(0.3))
        voice.amplitudeModulation = MakeSource(random.Samples(random.Int(0, 300)));
    if (random.Chance(0.3)) {
        // Small magnitudes mostly, with the occasional sample at or near -32767 that makes
        // the period zero or negative.
        voice.frequencyModulation =
            MakeSource(random.Samples(random.Int(0, 300), random.Chance(0.5) ? 32767 : 8000));
    }
    voice.volumeAdjust = random.Chance(0.1) ? 1.0 : random.Uniform(-2.5, 2.5);
    return voice;
}

// Renders `voices` in order over `before` with RenderVoice, and with VoiceRenderer split at
// the given ends (each voice split afresh by `split`), and compares.
template <typename Split>
void ExpectSameAsReference(const std::vector<TestVoice>& voices,
                           const std::vector<std::int16_t>& before, Split split) {
    std::vector<std::int16_t> expected = before;
    std::vector<std::int16_t> actual = before;
    MixBuffer reference = MixOf(expected);
    MixBuffer fast = MixOf(actual);
    for (const TestVoice& voice : voices) {
        const VoiceParams params = voice.Params();
        RenderVoice(reference, params);
        split(fast, params);
    }
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i])
            << "first difference at sample " << i << " of " << actual.size();
    }
}

// Renders the voice in chunks of `chunk` samples, taken in turn by two renderers that each
// seek past the other's chunks, as two threads of the job do. The second shares the first's
// tables, and is made only once the first has rendered its chunk.
void RenderInTurns(MixBuffer& mix, const VoiceParams& params, const SineKernel& kernel,
                   std::uint32_t chunk) {
    VoiceRenderer even(mix, params, kernel);
    std::optional<VoiceRenderer> odd;
    for (std::uint32_t begin = 0, n = 0; begin < mix.sampleCount; begin += chunk, ++n) {
        if (n == 1) odd.emplace(even, VoiceRenderer::ShareTables{});
        VoiceRenderer& renderer = n % 2 == 0 ? even : *odd;
        renderer.Seek(begin);
        renderer.RenderTo(begin + chunk);
    }
}

// A kernel whose single passes prove no sum at all: they step the cycle start with the
// recurrence and hand every sample back, so the renderer redoes each one itself. On any
// processor it takes every path a partial can take (the single passes, the FM steps, the rows
// of FM offsets) through the renderer's own part of them.
std::size_t SineRunProvingNothing(SineRun& run) {
    double c = run.cycle.start;
    const double y = run.cycle.period;
    for (std::uint32_t k = 0; k < run.count; ++k) {
        const double i = run.base + static_cast<double>(k);
        if (i > 0.0 && (i - c) >= y) c = c + y;
        run.offsets[k] = i - c;
        run.retry[k] = k;
    }
    run.cycle.start = c;
    return run.count;
}

std::size_t ShapeRunProvingNothing(ShapeRun& run) {
    SineRun sine;
    sine.base = run.base;
    sine.count = run.count;
    sine.cycle = run.cycle;
    sine.offsets = run.offsets;
    sine.retry = run.retry;
    const std::size_t retries = SineRunProvingNothing(sine);
    run.cycle = sine.cycle;
    return retries;
}

void FmStepsOneByOne(FmSteps& steps, bool oneFactor) {
    for (std::uint32_t p = 0; p < steps.partials; ++p) {
        double c = steps.cycleStarts[p];
        double y = steps.periods[p];
        const double x = steps.basePeriods[p];
        for (std::uint32_t k = 0; k < steps.count; ++k) {
            const double i = steps.base + static_cast<double>(k);
            if (i > 0.0 && y > 0.0 && (i - c) >= y) c = c + y;
            y = steps.factors[oneFactor ? 0 : k] * x + x;
            if (steps.offsets != nullptr) steps.offsets[p * steps.stride + k] = i - c;
        }
        steps.cycleStarts[p] = c;
        steps.periods[p] = y;
    }
}

std::size_t FmSineRunProvingNothing(const FmSineRun& run) {
    std::size_t retries = 0;
    for (std::uint32_t k = 0; k < run.count; ++k) {
        if (run.factors[k] * run.basePeriod + run.basePeriod > 0.0) run.retry[retries++] = k;
    }
    return retries;
}

SineKernel KernelProvingNothing() {
    SineKernel kernel = AvailableSineKernels().back();  // the C library's
    kernel.name = "proving_nothing";
    kernel.runUnmodulated = &SineRunProvingNothing;
    kernel.shapedUnmodulated = &ShapeRunProvingNothing;
    kernel.fmSteps = [](FmSteps& steps) { FmStepsOneByOne(steps, false); };
    kernel.fmRun = [](FmSteps& steps) { FmStepsOneByOne(steps, true); };
    kernel.fmSineRun = &FmSineRunProvingNothing;
    return kernel;
}

std::vector<SineKernel> KernelsUnderTest() {
    std::vector<SineKernel> kernels = AvailableSineKernels();
    kernels.push_back(KernelProvingNothing());
    return kernels;
}

class VoiceRendererMatchesRenderVoice : public ::testing::TestWithParam<SineKernel> {};

TEST_P(VoiceRendererMatchesRenderVoice, ForRandomVoicesRenderedInRandomBlocks) {
    Random random(1234);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<TestVoice> voices;
        for (int v = random.Int(1, 3); v > 0; --v) voices.push_back(RandomVoice(random));
        const int length = random.Chance(0.1) ? random.Int(0, 20) : random.Int(1, 4000);
        const std::vector<std::int16_t> before =
            random.Samples(length, random.Chance(0.5) ? 30000 : 5);
        ExpectSameAsReference(voices, before, [&](MixBuffer& mix, const VoiceParams& params) {
            VoiceRenderer renderer(mix, params, GetParam());
            while (renderer.Position() < mix.sampleCount) {
                renderer.RenderTo(renderer.Position() +
                                  static_cast<std::uint32_t>(random.Int(1, 700)));
            }
        });
    }
}

TEST_P(VoiceRendererMatchesRenderVoice, ForThousandsOfRandomShortVoices) {
    Random random(8088);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<TestVoice> voices = {RandomVoice(random)};
        const std::vector<std::int16_t> before = random.Samples(random.Int(1, 600), 32767);
        ExpectSameAsReference(voices, before, [&](MixBuffer& mix, const VoiceParams& params) {
            const auto middle =
                static_cast<std::uint32_t>(random.Int(0, static_cast<int>(mix.sampleCount)));
            VoiceRenderer second(mix, params, GetParam());
            second.Seek(middle);
            second.RenderTo(mix.sampleCount);
            VoiceRenderer first(mix, params, GetParam());
            first.RenderTo(middle);
        });
    }
}

TEST_P(VoiceRendererMatchesRenderVoice, ForRandomVoicesSplitInTwoWithSeek) {
    Random random(99);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<TestVoice> voices;
        for (int v = random.Int(1, 3); v > 0; --v) voices.push_back(RandomVoice(random));
        const int length = random.Int(1, 6000);
        const std::vector<std::int16_t> before = random.Samples(length, 20000);
        ExpectSameAsReference(voices, before, [&](MixBuffer& mix, const VoiceParams& params) {
            const auto middle =
                static_cast<std::uint32_t>(random.Int(0, static_cast<int>(mix.sampleCount)));
            // The second half first, as another thread might; it starts from Seek alone.
            VoiceRenderer second(mix, params, GetParam());
            second.Seek(middle);
            second.RenderTo(mix.sampleCount);
            VoiceRenderer first(mix, params, GetParam());
            first.RenderTo(middle);
        });
    }
}

TEST_P(VoiceRendererMatchesRenderVoice, ForLongBuffersWithManySeeks) {
    Random random(7);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<TestVoice> voices = {RandomVoice(random), RandomVoice(random)};
        const std::vector<std::int16_t> before = random.Samples(96000, 100);
        ExpectSameAsReference(voices, before, [&](MixBuffer& mix, const VoiceParams& params) {
            std::uint32_t begin = 0;
            while (begin < mix.sampleCount) {
                const std::uint32_t end = begin + static_cast<std::uint32_t>(random.Int(1, 30000));
                VoiceRenderer renderer(mix, params, GetParam());
                renderer.Seek(begin);
                renderer.RenderTo(end);
                begin = end;
            }
        });
    }
}

// The job's split: a few renderers, each taking chunks in rising order from a shared
// sequence and seeking past the chunks the others took, all sharing the tables of one that
// renders nothing. The chunk ends fall anywhere, inside FM runs and between them.
TEST_P(VoiceRendererMatchesRenderVoice, ForChunksTakenInTurnByRenderersThatSeekPastEachOther) {
    Random random(4711);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<TestVoice> voices = {RandomVoice(random), RandomVoice(random)};
        if (round % 3 == 0) {  // long FM runs: a short source over a long buffer
            voices[0].frequencyModulation = MakeSource(random.Samples(random.Int(1, 40), 6000));
        }
        const int length = random.Int(1, 60000);
        const std::vector<std::int16_t> before = random.Samples(length, 3000);
        ExpectSameAsReference(voices, before, [&](MixBuffer& mix, const VoiceParams& params) {
            const int renderers = random.Int(1, 4);
            const VoiceRenderer tables(mix, params, GetParam());
            std::vector<std::unique_ptr<VoiceRenderer>> slots(renderers);
            const auto chunk = static_cast<std::uint32_t>(random.Int(1, 5000));
            for (std::uint32_t begin = 0; begin < mix.sampleCount; begin += chunk) {
                auto& slot = slots[random.Int(0, renderers - 1)];
                if (!slot)
                    slot = std::make_unique<VoiceRenderer>(tables, VoiceRenderer::ShareTables{});
                slot->Seek(begin);
                slot->RenderTo(begin + chunk);
            }
        });
    }
}

// One thread's renderers of several voices, taken chunk by chunk with every voice added over
// each chunk in turn, as the job renders a batch of rows: they share one set of block
// arrays, as long as the longest any of them needs. An FM voice works in shorter blocks than
// the others, so it comes first in half the rounds, and its renderer's arrays are the ones
// shared.
TEST_P(VoiceRendererMatchesRenderVoice, ForVoicesOfOneThreadThatShareBlockArrays) {
    Random random(1999);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<TestVoice> voices;
        for (int v = random.Int(2, 5); v > 0; --v) voices.push_back(RandomVoice(random));
        if (round % 2 == 0)
            voices[0].frequencyModulation = MakeSource(random.Samples(random.Int(1, 300), 8000));
        const std::vector<std::int16_t> before = random.Samples(random.Int(1, 30000), 20000);
        std::vector<std::int16_t> expected = before;
        std::vector<std::int16_t> actual = before;
        MixBuffer reference = MixOf(expected);
        MixBuffer fast = MixOf(actual);
        std::vector<VoiceParams> params;
        for (const TestVoice& voice : voices) params.push_back(voice.Params());
        for (const VoiceParams& p : params) RenderVoice(reference, p);
        std::vector<std::unique_ptr<VoiceRenderer>> tables, renderers;
        for (const VoiceParams& p : params)
            tables.push_back(std::make_unique<VoiceRenderer>(fast, p, GetParam()));
        for (const auto& t : tables) {
            renderers.push_back(
                renderers.empty()
                    ? std::make_unique<VoiceRenderer>(*t, VoiceRenderer::ShareTables{})
                    : std::make_unique<VoiceRenderer>(*t, VoiceRenderer::ShareTables{},
                                                      *renderers.front()));
        }
        const auto chunk = static_cast<std::uint32_t>(random.Int(1, 4000));
        for (std::uint32_t begin = 0; begin < fast.sampleCount; begin += chunk) {
            for (const auto& renderer : renderers) {
                renderer->Seek(begin);
                renderer->RenderTo(begin + chunk);
            }
        }
        for (std::size_t i = 0; i < actual.size(); ++i) {
            ASSERT_EQ(actual[i], expected[i])
                << "first difference at sample " << i << " of " << actual.size();
        }
    }
}

// Periods that the closed-form seek covers and the ones next to its edges, over long
// buffers cut into chunks, with and without FM.
TEST_P(VoiceRendererMatchesRenderVoice, ForPeriodsAtTheEdgesOfTheClosedFormSeek) {
    TestVoice voice;
    for (double period : {2.0, std::nextafter(2.0, 0.0), std::nextafter(2.0, 3.0), 1.0, 0.5,
                          std::nextafter(0.5, 1.0), 0.25, 0.7, 1.5, 2.5, 3.0 + std::ldexp(1.0, -36),
                          96000.0 / 55.0, 96000.0 / 1760.0, 1e7}) {
        voice.frequencies.push_back(96000.0 / period);
        voice.amplitudes.push_back(900.0);
        voice.phases.push_back(0.3);
    }
    voice.frequencies.push_back(0.0);  // 0 Hz: the cycle never starts again
    voice.amplitudes.push_back(500.0);
    voice.phases.push_back(1.0);
    TestVoice modulated = voice;
    modulated.frequencyModulation = MakeSource({0, 1000, -32767, -32768, 32767, -20000, 5});
    const std::vector<std::int16_t> before(200000, 7);
    for (const TestVoice* v : {&voice, &modulated}) {
        ExpectSameAsReference({*v}, before, [&](MixBuffer& mix, const VoiceParams& params) {
            RenderInTurns(mix, params, GetParam(), 12345);
        });
    }
}

// Sums that the C library's sine puts at or just past a whole number (or a clamp bound):
// for a 0 Hz partial the sine argument is the phase itself, and the amplitude is the
// smallest one for which the reference rounds up to the next whole number. A sine that is
// a few ulps lower rounds down, so a kernel that trusted its vector sine here would differ.
TEST_P(VoiceRendererMatchesRenderVoice, WhereSumsLieExactlyOnRoundingBoundaries) {
    Random random(2024);
    int boundaryCases = 0;
    for (int round = 0; round < 3000; ++round) {
        const double phase = random.Uniform(0.2, 2.9);  // sin(phase) > 0
        const double sine = std::sin(phase);
        const std::int16_t existing = random.Chance(0.5) ? 0 : (random.Chance(0.5) ? 31767 : -5000);
        const double target = existing + 1000.0;  // the whole number the sum should reach
        auto rounded = [&](double amplitude) {
            return std::trunc(std::min(32767.0, (existing + 0.5) + sine * amplitude * 1.0));
        };
        double amplitude = (target - existing - 0.5) / sine;
        for (int step = 0; step < 64 && rounded(amplitude) >= target; ++step)
            amplitude = std::nextafter(amplitude, 0.0);
        for (int step = 0; step < 64 && rounded(amplitude) < target; ++step)
            amplitude = std::nextafter(amplitude, 1e9);
        if (rounded(amplitude) != target || rounded(std::nextafter(amplitude, 0.0)) == target)
            continue;
        ++boundaryCases;
        TestVoice voice = TestVoice::Partial(0.0, amplitude, phase);
        SCOPED_TRACE("phase " + std::to_string(phase) + ", existing " + std::to_string(existing));
        ExpectSameAsReference({voice}, std::vector<std::int16_t>(9, existing),
                              [&](MixBuffer& mix, const VoiceParams& params) {
                                  VoiceRenderer renderer(mix, params, GetParam());
                                  renderer.RenderTo(mix.sampleCount);
                              });
    }
    EXPECT_GT(boundaryCases, 2000);
}

TEST_P(VoiceRendererMatchesRenderVoice, WhereContributionsEndInExactHalves) {
    // With phase pi/2 the sine is 1, so the sum (m + 0.5) + v is a whole number whenever v
    // ends in .5: every one of these samples sits on a boundary.
    std::vector<TestVoice> voices;
    TestVoice voice;
    for (int k = 0; k < 25; ++k) {
        voice.frequencies.push_back(0.0);
        voice.amplitudes.push_back(0.5 + 37.0 * k);
        voice.phases.push_back(3.141592653589793 / 2.0);
    }
    for (double volume : {1.0, -1.0, 0.5, -3.0}) {
        voice.volumeAdjust = volume;
        voices.push_back(voice);
    }
    ExpectSameAsReference(voices, {-32768, -3, 0, 5, 32000, 32767, -1, 17, 300},
                          [&](MixBuffer& mix, const VoiceParams& params) {
                              VoiceRenderer renderer(mix, params, GetParam());
                              renderer.RenderTo(mix.sampleCount);
                          });
}

// The single pass over unmodulated sine partials: periods at the edges of its forms (8
// samples or more, from 1 + 2^-20 to 8 where the binade form carries it, below 1), the
// binade crossings of buffers longer than 2^17 samples, whole-number periods whose
// quotients are exact powers of two or 0, periods of a ten-thousandth of a sample whose
// arguments pass the largest the polynomial is trusted with, amplitudes at the edge of the
// margin, odd phases and AM; over long buffers cut into chunks taken by two renderers in
// turn.
TEST_P(VoiceRendererMatchesRenderVoice, ForSinglePassPartialsAtTheEdgesOfTheirForms) {
    struct Case {
        const char* name;
        std::vector<double> periods;
        double amplitude;
        double phase;
        std::uint32_t length;
    };
    const std::vector<Case> cases = {
        {"periods around 8",
         {8.0, std::nextafter(8.0, 0.0), std::nextafter(8.0, 9.0), 8.5, 9.0},
         9000.0,
         0.3,
         100000},
        {"periods just below 1",
         {std::nextafter(1.0, 0.0), 1.0 - 0x1p-30, 0.999, 0.75, std::nextafter(0.5, 1.0), 0.5,
          0.4898},
         5000.0,
         -1.2,
         200000},
        {"whole-number periods", {12.0, 16.0, 96.0, 100.0, 1000.0, 32.0}, 3000.0, 0.0, 50000},
        {"periods from 2 to 8",
         {2.5, 3.0, 4.0, 6.0, 96000.0 / 20000.0, 96000.0 / 37000.0, 7.999, 96000.0 / 12000.0},
         4000.0,
         0.9,
         140000},
        {"periods around 2 and down to the binade form's edge",
         {2.0, std::nextafter(2.0, 0.0), std::nextafter(2.0, 3.0), 1.5, 96000.0 / 90000.0,
          1.0 + 0x1p-19, 1.0 + 0x1p-20, std::nextafter(1.0 + 0x1p-20, 0.0), 1.0 + 0x1p-40,
          std::nextafter(1.0, 2.0), 1.0},
         3000.0,
         -0.4,
         270000},
        {"periods far below a sample", {1e-4, 0x1p-30, 0x1p-31, 3e-7}, 7000.0, 0.5, 40000},
        {"huge periods", {0x1p60, 0x1p61, 1e15}, 7000.0, 0.5, 20000},
        {"amplitudes at the edge of the margin", {10.0, 0.6}, 1.2e11, 1.0, 30000},
        {"amplitudes beyond the margin", {10.0, 0.6}, 2.4e11, 1.0, 30000},
        {"a phase far from 0", {37.5, 0.7}, 8000.0, 1e7, 30000},
        {"a phase that is not a number", {37.5, 0.7}, 8000.0, NAN, 3000},
        {"an infinite phase", {37.5, 0.7}, 8000.0, HUGE_VAL, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVoice voice;
        for (double period : c.periods) {
            voice.frequencies.push_back(96000.0 / period);
            voice.amplitudes.push_back(c.amplitude);
            voice.phases.push_back(c.phase);
        }
        TestVoice modulated = voice;
        modulated.amplitudeModulation = MakeSource({0, 32767, -32767, -32768, 12000, -7});
        modulated.volumeAdjust = -0.6;
        const std::vector<std::int16_t> before(c.length, -3);
        for (const TestVoice* v : {&voice, &modulated}) {
            ExpectSameAsReference({*v}, before, [&](MixBuffer& mix, const VoiceParams& params) {
                RenderInTurns(mix, params, GetParam(), 4099);
            });
        }
    }
}

// The single pass over unmodulated shaped partials without AM: positions in the shape that
// are whole numbers (a period of 8 samples over 8 or 16 shape samples), one-sample and long
// shapes on both sides of the table's largest size, periods below 1 whose positions run
// far past the shape's end, contributions that saturate, and volumes that make every sum
// not a number.
TEST_P(VoiceRendererMatchesRenderVoice, ForShapedPartialsAtTheEdgesOfTheirForms) {
    struct Case {
        const char* name;
        std::vector<double> periods;
        int shapeSamples;
        double amplitude;
        double volume;
        int largest = 0;  // not 0: the shape's peak, taken by its first sample
    };
    const std::vector<Case> cases = {
        {"whole-number positions", {8.0, 16.0, 32.0, 96.0}, 8, 9000.0, 1.0},
        {"whole-number positions, twice as many", {8.0, 16.0, 12.0}, 16, 9000.0, -0.5},
        {"whole-number positions from an inexact reciprocal",
         {9.0, 10.0, 18.0, 27.0, 100.0},
         9,
         9000.0,
         1.0},
        {"whole-number positions, period 3 times the shape", {30.0, 300.0, 90.0}, 30, 900.0, 1.0},
        {"whole-number positions from periods of 2 and 4", {2.0, 4.0, 3.0}, 8, 9000.0, 1.0},
        {"periods from just above 1 to 8",
         {1.0 + 0x1p-20, std::nextafter(1.0 + 0x1p-20, 0.0), 1.0, 1.5, 96000.0 / 37000.0, 7.5},
         300,
         5000.0,
         0.7},
        {"one shape sample", {8.0, 9.5, 0.7}, 1, 3000.0, 1.0},
        {"the largest table", {37.0, 8.0, 1000.0}, 65536, 3000.0, 0.8},
        {"past the largest table", {37.0, 8.0}, 65537, 3000.0, 0.8},
        {"periods below 1", {0.999, 0.75, 0.5, 0.4898, 1e-4}, 300, 5000.0, 1.0},
        {"saturating contributions", {8.0, 50.0, 0.6}, 40, 1e9, 1.0},
        {"a volume that is not a number", {8.0, 50.0, 0.6}, 40, 1000.0, NAN},
        {"an infinite volume", {8.0, 50.0, 0.6}, 40, 1000.0, HUGE_VAL},
        // 3000 * 49 / 49 is 3000, but 3000 * 49 times the rounded 1 / 49 is just below it.
        {"whole-number scaled samples", {8.0, 37.0, 100.0}, 99, 3000.0, 1.0, 49},
    };
    // Each case also under AM and FM sources of 0, which leave every value as it is but
    // take the block kernel, with its reciprocals, instead of the single pass; and under
    // AM that moves the amplitude a little.
    struct Modulation {
        const char* name;
        std::vector<std::int16_t> am, fm;
    };
    const std::vector<Modulation> modulations = {
        {"", {}, {}},
        {", AM of 0", {0}, {}},
        {", FM of 0", {}, {0}},
        {", AM and FM of 0", {0}, {0}},
        {", gentle AM", {0, 1, -1, 2, 327, -3277}, {}},
    };
    Random random(31);
    for (const Case& c : cases)
        for (const Modulation& modulation : modulations) {
            SCOPED_TRACE(std::string(c.name) + modulation.name);
            TestVoice voice;
            for (double period : c.periods) {
                voice.frequencies.push_back(96000.0 / period);
                voice.amplitudes.push_back(c.amplitude);
                voice.phases.push_back(0.0);
            }
            std::vector<std::int16_t> shape = random.Samples(c.shapeSamples);
            if (c.largest != 0) {
                for (auto& sample : shape)
                    sample = static_cast<std::int16_t>(random.Int(-c.largest, c.largest));
                shape.front() = static_cast<std::int16_t>(c.largest);
            }
            voice.shape = MakeSource(shape);
            voice.shapePeak = PeakMagnitude(voice.shape);
            if (!modulation.am.empty()) voice.amplitudeModulation = MakeSource(modulation.am);
            if (!modulation.fm.empty()) voice.frequencyModulation = MakeSource(modulation.fm);
            voice.volumeAdjust = c.volume;
            const std::vector<std::int16_t> before = random.Samples(70000, 20000);
            ExpectSameAsReference({voice}, before, [&](MixBuffer& mix, const VoiceParams& params) {
                RenderInTurns(mix, params, GetParam(), 5003);
            });
        }
}

// Sums of periodic partials that the C library's sine puts exactly at a whole number at one
// chosen sample: the amplitude is the smallest for which the reference reaches it there.
// Returns how many of `rounds` random cases reached a boundary; each is checked on `kernel`.
template <typename PickPeriod>
int ExpectSameOnPeriodicRoundingBoundaries(const SineKernel& kernel, Random& random, int rounds,
                                           PickPeriod pickPeriod, double largestPhase,
                                           std::uint32_t length) {
    int boundaryCases = 0;
    for (int round = 0; round < rounds; ++round) {
        const double period = pickPeriod();
        const double phase = random.Uniform(-largestPhase, largestPhase);
        const auto at = static_cast<std::uint32_t>(random.Int(0, static_cast<int>(length) - 1));
        // The reference's cycle start and argument at sample `at`.
        double c = 0.0;
        for (std::uint32_t index = 1; index <= at; ++index) {
            const double i = static_cast<double>(index);
            if ((i - c) >= period) c = c + period;
        }
        const double x = (static_cast<double>(at) - c) / period;
        const double sine = std::sin((x + x) * 3.141592653589793 + phase);
        if (!(std::fabs(sine) > 0.05)) continue;
        const std::optional<BoundaryCase> boundary = AmplitudeOnABoundary(sine, random);
        if (!boundary) continue;
        const std::int16_t existing = boundary->existing;
        const double volume = boundary->volume;
        const double amplitude = boundary->amplitude;
        ++boundaryCases;
        TestVoice voice = TestVoice::Partial(96000.0 / period, amplitude, phase);
        voice.volumeAdjust = volume;
        SCOPED_TRACE("period " + std::to_string(period) + ", sample " + std::to_string(at));
        ExpectSameAsReference({voice}, std::vector<std::int16_t>(length, existing),
                              [&](MixBuffer& mix, const VoiceParams& params) {
                                  VoiceRenderer renderer(mix, params, kernel);
                                  renderer.RenderTo(mix.sampleCount);
                              });
        if (::testing::Test::HasFatalFailure()) return boundaryCases;
    }
    return boundaryCases;
}

TEST_P(VoiceRendererMatchesRenderVoice, WherePeriodicSumsLieExactlyOnRoundingBoundaries) {
    Random random(77);
    const int boundaryCases = ExpectSameOnPeriodicRoundingBoundaries(
        GetParam(), random, 2000,
        [&] { return random.Chance(0.5) ? random.Uniform(8.0, 500.0) : random.Uniform(0.3, 0.99); },
        3.0, 64);
    EXPECT_GT(boundaryCases, 1000);
}

// FM sine partials, which the AVX-512 kernel steps together and renders in one pass: periods
// that FM makes 0, negative, doubled or tiny; one-sample, short and long sources (a new
// period at every sample); base periods at the edges of the single pass; amplitudes at the
// edge of its margin; AM at its extremes; partial counts on both sides of the kernel's
// vector and call sizes; phases that are not numbers. Each over chunks taken in turn by two
// renderers that seek past each other (inside FM runs), and in blocks of random length.
TEST_P(VoiceRendererMatchesRenderVoice, ForFmPartialsAtTheExtremesOfPeriodsAndSources) {
    Random random(5150);
    struct Case {
        const char* name;
        std::vector<double> periods;
        std::vector<std::int16_t> fm;
        std::vector<std::int16_t> am;  // empty: no AM
        double amplitude;
        double phase;
        double volume;
        std::uint32_t length;
    };
    const std::vector<std::int16_t> gentle = random.Samples(50, 3000);
    const std::vector<Case> cases = {
        {"FM that makes the period 0 and negative",
         {40.0, 9.5, 1000.0, 0.7, 3.0, 2.0},
         {0, -32767, -32768, -32767, 12, -32766, 32767, -32768, 5},
         {},
         6000.0,
         0.4,
         0.8,
         90000},
        {"FM at full scale both ways",
         {17.3, 256.0, 2.0, 0.3, 8.0},
         {32767, -32768, 32767, -32767, 32767, 32766},
         {},
         7000.0,
         -1.0,
         1.0,
         60000},
        {"a one-sample FM source", {55.5, 7.0, 0.9, 300.0}, {-20000}, {}, 9000.0, 2.0, -0.7, 50000},
        {"a one-sample FM source of 0", {64.0, 12.0, 0.5}, {0}, {}, 9000.0, 0.0, 1.0, 30000},
        {"one FM run over a long buffer, with periods whose step ties in a later binade",
         {2.0, 2.5, 3.0 + std::ldexp(1.0, -36), 7.0, 1e5},
         {0},
         {},
         3000.0,
         0.1,
         1.0,
         400000},
        {"one FM run over a long buffer, the period shortened",
         {2.0, 2.5, 3.0 + std::ldexp(1.0, -36), 7.0, 1e5},
         {-3},
         {},
         3000.0,
         0.1,
         1.0,
         400000},
        {"a long FM source: a new period at every sample",
         {48.0, 11.0, 2.5, 0.75, 700.0},
         random.Samples(150000, 32767),
         {},
         5000.0,
         0.9,
         1.3,
         100000},
        {"short FM runs of one or two samples",
         {33.0, 5.0, 96.0},
         random.Samples(45000, 9000),
         {},
         5000.0,
         0.2,
         1.0,
         70000},
        {"base periods at the edges of the single pass",
         {0x1p-30, std::nextafter(0x1p-30, 0.0), 0x1p60, 0x1p61, 1e-4, 1e15},
         gentle,
         {},
         8000.0,
         0.5,
         1.0,
         40000},
        {"FM that makes tiny base periods tinier: arguments far past the polynomial's range",
         {0x1p-30, 1e-6, 0.01, 3.0},
         {-32766, -32000, 0, -32766, 20000},
         {},
         8000.0,
         0.5,
         1.0,
         40000},
        {"amplitudes at the edge of the margin",
         {10.0, 0.6, 123.0},
         gentle,
         {},
         1.2e11,
         1.0,
         1.0,
         30000},
        {"amplitudes beyond the margin", {10.0, 0.6, 123.0}, gentle, {}, 2.4e11, 1.0, 1.0, 30000},
        {"AM at its extremes with FM",
         {21.0, 4.0, 160.0, 0.8},
         {100, -100, 32767, -32767, 7},
         {-32768, 32767, -32767, 0, 16000, -32768},
         12000.0,
         0.3,
         -1.1,
         60000},
        {"AM at -32768 throughout", {21.0, 160.0}, {300, -300}, {-32768}, 30000.0, 1.2, 1.0, 20000},
        {"a phase that is not a number", {37.5, 0.7}, gentle, {}, 8000.0, NAN, 1.0, 5000},
        {"an infinite phase", {37.5, 0.7}, gentle, {}, 8000.0, HUGE_VAL, 1.0, 5000},
    };
    // Each case as sine partials and as shaped ones: both are stepped by the FM kernels.
    const std::vector<std::int16_t> shape = random.Samples(300, 30000);
    for (const Case& c : cases)
        for (bool shaped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (shaped ? ", shaped" : ""));
            TestVoice voice;
            for (double period : c.periods) {
                voice.frequencies.push_back(96000.0 / period);
                voice.amplitudes.push_back(c.amplitude);
                voice.phases.push_back(c.phase);
            }
            if (shaped) {
                voice.shape = MakeSource(shape);
                voice.shapePeak = PeakMagnitude(voice.shape);
            }
            voice.frequencyModulation = MakeSource(c.fm);
            if (!c.am.empty()) voice.amplitudeModulation = MakeSource(c.am);
            voice.volumeAdjust = c.volume;
            const std::vector<std::int16_t> before =
                random.Samples(static_cast<int>(c.length), 20000);
            ExpectSameAsReference({voice}, before, [&](MixBuffer& mix, const VoiceParams& params) {
                RenderInTurns(mix, params, GetParam(), 4099);
            });
            ExpectSameAsReference({voice}, before, [&](MixBuffer& mix, const VoiceParams& params) {
                VoiceRenderer renderer(mix, params, GetParam());
                while (renderer.Position() < mix.sampleCount) {
                    renderer.RenderTo(renderer.Position() +
                                      static_cast<std::uint32_t>(random.Int(1, 700)));
                }
            });
        }
}

// The FM single pass takes a quotient only where its remainder proves it the rounded one:
// fed approximate reciprocals that are far off, it must still give the reference's sums,
// handing back what it cannot prove. Without the proof, for quotients below 2, it must give
// them too, offsets up to twice the period making half the quotients larger.
TEST_P(VoiceRendererMatchesRenderVoice, FmSinglePassProvesEveryQuotientWhateverItsReciprocal) {
    const SineKernel& kernel = GetParam();
    if (kernel.fmSineRun == nullptr) GTEST_SKIP() << "no FM single pass in this kernel";
    Random random(1717);
    constexpr std::uint32_t kCount = 256;
    for (int round = 0; round < 400; ++round) {
        const double basePeriod = std::exp(random.Uniform(std::log(0x1p-30), std::log(0x1p60)));
        // Without the proof for quotients below 2 (phases up to 16), the reciprocals are the
        // renderer's own; with it, any.
        const bool unproven = round % 2 == 1;
        const double skew = unproven || random.Chance(0.2) ? 1.0 : random.Uniform(0.3, 3.0);
        std::vector<double> offsets(kCount + 8), factors(kCount + 8), inverse(kCount + 8),
            mix(kCount + 8), expected;
        for (std::uint32_t k = 0; k < kCount; ++k) {
            factors[k] = static_cast<double>(random.Sample()) / 32767.0;
            const double y = factors[k] * basePeriod + basePeriod;
            offsets[k] = random.Chance(0.05) ? 0.0 : random.Uniform(0.0, 2.0) * std::fabs(y);
            inverse[k] = skew / (1.0 + factors[k]);
            mix[k] = static_cast<double>(random.Sample());
        }
        expected = mix;
        FmSineRun run;
        run.count = kCount;
        run.offsets = offsets.data();
        run.factors = factors.data();
        run.inverseFactors = inverse.data();
        run.basePeriod = basePeriod;
        run.reciprocal = 1.0 / basePeriod;
        run.amplitude = random.Uniform(1.0, 20000.0);
        run.phase = random.Uniform(-16.0, 16.0);
        run.unprovenBelowTwo = unproven;
        run.volumeAdjust = random.Uniform(-1.5, 1.5);
        run.margin = sinemix::PartialMargin(run.amplitude, false, run.volumeAdjust);
        run.mix = mix.data();
        std::vector<std::uint32_t> retry(kCount + 8);
        run.retry = retry.data();
        const std::size_t retries = kernel.fmSineRun(run);
        for (std::size_t r = 0; r < retries; ++r) {
            const std::uint32_t k = retry[r];
            const double y = factors[k] * basePeriod + basePeriod;
            sinemix::MixInto(
                mix[k], std::sin(sinemix::SineArgument(offsets[k], y, run.phase)) * run.amplitude,
                run.volumeAdjust);
        }
        for (std::uint32_t k = 0; k < kCount; ++k) {
            const double y = factors[k] * basePeriod + basePeriod;
            if (!(y > 0.0)) continue;
            sinemix::MixInto(
                expected[k],
                std::sin(sinemix::SineArgument(offsets[k], y, run.phase)) * run.amplitude,
                run.volumeAdjust);
        }
        for (std::uint32_t k = 0; k < kCount; ++k) {
            ASSERT_EQ(mix[k], expected[k]) << "round " << round << ", sample " << k
                                           << ", base period " << basePeriod << ", skew " << skew;
        }
    }
}

// The partials of a voice are stepped in vectors of 8 and calls of 32: counts on both sides
// of each, some partials skipped or left to other paths between them.
TEST_P(VoiceRendererMatchesRenderVoice, ForFmVoicesOfEveryPartialCountUpToForty) {
    Random random(606);
    for (int partials : {1, 2, 7, 8, 9, 15, 16, 17, 25, 31, 32, 33, 40})
        for (bool shaped : {false, true}) {
            SCOPED_TRACE(std::to_string(partials) + " partials" + (shaped ? ", shaped" : ""));
            TestVoice voice;
            if (shaped) {
                voice.shape = MakeSource(random.Samples(random.Int(1, 2000)));
                voice.shapePeak = PeakMagnitude(voice.shape);
            }
            for (int k = 0; k < partials; ++k) {
                voice.frequencies.push_back(random.Chance(0.1) ? random.Uniform(50000.0, 200000.0)
                                                               : random.Uniform(30.0, 9000.0));
                double amplitude = random.Uniform(100.0, 3000.0);
                if (random.Chance(0.1)) amplitude = 0.0;    // skipped
                if (random.Chance(0.05)) amplitude = 3e11;  // beyond the margin
                voice.amplitudes.push_back(amplitude);
                voice.phases.push_back(random.Uniform(-4.0, 4.0));
            }
            voice.frequencyModulation = MakeSource(random.Samples(random.Int(1, 5000), 32767));
            if (random.Chance(0.5))
                voice.amplitudeModulation = MakeSource(random.Samples(random.Int(1, 5000)));
            voice.volumeAdjust = random.Uniform(-1.5, 1.5);
            const std::vector<std::int16_t> before = random.Samples(random.Int(1000, 30000), 20000);
            ExpectSameAsReference({voice}, before, [&](MixBuffer& mix, const VoiceParams& params) {
                const int renderers = random.Int(1, 3);
                std::vector<std::unique_ptr<VoiceRenderer>> slots(renderers);
                const auto chunk = static_cast<std::uint32_t>(random.Int(1, 3000));
                for (std::uint32_t begin = 0; begin < mix.sampleCount; begin += chunk) {
                    auto& slot = slots[random.Int(0, renderers - 1)];
                    if (!slot) slot = std::make_unique<VoiceRenderer>(mix, params, GetParam());
                    slot->Seek(begin);
                    slot->RenderTo(begin + chunk);
                }
            });
        }
}

// Sums of FM partials that the C library's sine puts exactly at a whole number at one chosen
// sample: a one-sample FM source fixes the period, and the amplitude is the smallest for
// which the reference reaches the whole number there.
TEST_P(VoiceRendererMatchesRenderVoice, WhereFmSumsLieExactlyOnRoundingBoundaries) {
    Random random(4242);
    int boundaryCases = 0;
    for (int round = 0; round < 2000; ++round) {
        const double basePeriod =
            random.Chance(0.5) ? random.Uniform(8.0, 500.0) : random.Uniform(0.3, 8.0);
        const auto fm = static_cast<std::int16_t>(random.Int(-30000, 32767));
        const double phase = random.Uniform(-3.0, 3.0);
        const auto at = static_cast<std::uint32_t>(random.Int(0, 63));
        // The reference's cycle start, period and argument at sample `at`.
        const double factor = static_cast<double>(fm) / 32767.0;
        double c = 0.0;
        double y = basePeriod;
        for (std::uint32_t index = 0; index <= at; ++index) {
            const double i = static_cast<double>(index);
            if (index > 0 && y > 0.0 && (i - c) >= y) c = c + y;
            y = factor * basePeriod + basePeriod;
        }
        const double x = (static_cast<double>(at) - c) / y;
        const double sine = std::sin((x + x) * 3.141592653589793 + phase);
        if (!(std::fabs(sine) > 0.05)) continue;
        const std::optional<BoundaryCase> boundary = AmplitudeOnABoundary(sine, random);
        if (!boundary) continue;
        const std::int16_t existing = boundary->existing;
        const double volume = boundary->volume;
        const double amplitude = boundary->amplitude;
        ++boundaryCases;
        TestVoice voice = TestVoice::Partial(96000.0 / basePeriod, amplitude, phase);
        voice.frequencyModulation = MakeSource({fm});
        voice.volumeAdjust = volume;
        SCOPED_TRACE("base period " + std::to_string(basePeriod) + ", FM " + std::to_string(fm) +
                     ", sample " + std::to_string(at));
        ExpectSameAsReference({voice}, std::vector<std::int16_t>(64, existing),
                              [&](MixBuffer& mix, const VoiceParams& params) {
                                  VoiceRenderer renderer(mix, params, GetParam());
                                  renderer.RenderTo(mix.sampleCount);
                              });
    }
    EXPECT_GT(boundaryCases, 1000);
}

// The same for periods from just above one sample to eight, whose cycle start moves on
// several times in a vector, and phases up to the largest for which the single pass takes
// its quotient without proof, and past it; over blocks that begin later in the buffer.
TEST_P(VoiceRendererMatchesRenderVoice,
       WherePeriodicSumsOfShortPeriodsAndLargerPhasesLieExactlyOnRoundingBoundaries) {
    Random random(78);
    const int boundaryCases = ExpectSameOnPeriodicRoundingBoundaries(
        GetParam(), random, 1500, [&] { return random.Uniform(1.0 + 0x1p-20, 8.0); }, 16.0, 700);
    EXPECT_GT(boundaryCases, 700);
    const int pastTheLimit = ExpectSameOnPeriodicRoundingBoundaries(
        GetParam(), random, 300, [&] { return random.Uniform(1.5, 40.0); }, 40.0, 700);
    EXPECT_GT(pastTheLimit, 100);
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, VoiceRendererMatchesRenderVoice,
                         ::testing::ValuesIn(KernelsUnderTest()),
                         [](const ::testing::TestParamInfo<SineKernel>& info) {
                             return std::string(info.param.name);
                         });

TEST(VoiceRendererSeek, MovesThePositionWithoutTouchingTheBuffer) {
    std::vector<std::int16_t> samples = {1, -2, 3, -4, 5, -6};
    TestVoice voice = TestVoice::Partial(1000, 10000);
    voice.frequencyModulation = MakeSource({100, -200});
    const VoiceParams params = voice.Params();
    MixBuffer mix = MixOf(samples);
    VoiceRenderer renderer(mix, params);
    renderer.Seek(4);
    EXPECT_EQ(renderer.Position(), 4u);
    EXPECT_EQ(samples, (std::vector<std::int16_t>{1, -2, 3, -4, 5, -6}));
    renderer.RenderTo(100);  // stops at the end of the buffer
    EXPECT_EQ(renderer.Position(), 6u);
    EXPECT_EQ(samples[3], -4);
}

TEST(SineKernels, TheCLibraryKernelIsAlwaysAvailable) {
    const std::vector<SineKernel> kernels = AvailableSineKernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(std::string(kernels.back().name), "libc");
    EXPECT_EQ(std::string(FastestSineKernel().name), kernels.front().name);
}

}  // namespace
}  // namespace brimsol::test
