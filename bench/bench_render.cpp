// Rendering speed of one voice over 10 s at 96 kHz: the reference RenderVoice against
// VoiceRenderer with each sine kernel, for a sine voice, a shaped voice and a voice with AM
// and FM. The counter ns_per_partial_sample is the time per partial and output sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchVoice.h"
#include "render/RenderVoice.h"
#include "render/SineKernels.h"
#include "render/VoiceRenderer.h"

namespace brimsol {
namespace {

constexpr std::uint32_t kSeconds = 10;
constexpr std::uint32_t kSamples = kSeconds * 96000;

using bench::BenchVoice;

// 25 harmonics of 220 Hz from 8000 down, a 441-sample shape.
constexpr double kBase = 220.0;
constexpr double kLoudest = 8000.0;
constexpr std::int32_t kShapeSamples = 441;

void Report(benchmark::State& state) {
    state.counters["ns_per_partial_sample"] = benchmark::Counter(
        1e-9 * kHarmonicCount * kSamples,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RenderVoice(benchmark::State& state, BenchVoice::Kind kind) {
    const BenchVoice voice(kind, kBase, kBase, kLoudest, kShapeSamples);
    std::vector<std::int16_t> samples(kSamples);
    for (auto _ : state) {
        std::fill(samples.begin(), samples.end(), 0);
        MixBuffer mix{samples.data(), kSamples};
        RenderVoice(mix, voice.params);
        benchmark::DoNotOptimize(samples.data());
    }
    Report(state);
}

void BM_VoiceRenderer(benchmark::State& state, BenchVoice::Kind kind, SineKernel kernel) {
    const BenchVoice voice(kind, kBase, kBase, kLoudest, kShapeSamples);
    std::vector<std::int16_t> samples(kSamples);
    for (auto _ : state) {
        std::fill(samples.begin(), samples.end(), 0);
        MixBuffer mix{samples.data(), kSamples};
        VoiceRenderer renderer(mix, voice.params, kernel);
        renderer.RenderTo(kSamples);
        benchmark::DoNotOptimize(samples.data());
    }
    Report(state);
}

// The voice split in two halves, the second one started with Seek on its own thread.
void BM_VoiceRendererTwoThreads(benchmark::State& state, BenchVoice::Kind kind) {
    const BenchVoice voice(kind, kBase, kBase, kLoudest, kShapeSamples);
    std::vector<std::int16_t> samples(kSamples);
    for (auto _ : state) {
        std::fill(samples.begin(), samples.end(), 0);
        MixBuffer mix{samples.data(), kSamples};
        VoiceRenderer first(mix, voice.params);
        VoiceRenderer second(mix, voice.params);
        second.Seek(kSamples / 2);
        std::thread worker([&] { second.RenderTo(kSamples); });
        first.RenderTo(kSamples / 2);
        worker.join();
        benchmark::DoNotOptimize(samples.data());
    }
    Report(state);
}

const std::vector<std::pair<std::string, BenchVoice::Kind>> kVoices = {
    {"sine", BenchVoice::Kind::Sine},
    {"shaped", BenchVoice::Kind::Shaped},
    {"am_fm", BenchVoice::Kind::AmFm}};

const bool kRegistered = [] {
    for (const auto& [name, kind] : kVoices) {
        benchmark::RegisterBenchmark(("RenderVoice/" + name).c_str(), BM_RenderVoice, kind)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        for (const SineKernel& kernel : AvailableSineKernels()) {
            // The kernel only matters for sine partials.
            if (kind == BenchVoice::Kind::Shaped && kernel.run != FastestSineKernel().run) continue;
            benchmark::RegisterBenchmark(("VoiceRenderer/" + name + "/" + kernel.name).c_str(),
                                         BM_VoiceRenderer, kind, kernel)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
        }
    }
    benchmark::RegisterBenchmark("VoiceRenderer/sine/two_threads", BM_VoiceRendererTwoThreads,
                                 BenchVoice::Kind::Sine)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();
    return true;
}();

}  // namespace
}  // namespace brimsol

BENCHMARK_MAIN();
