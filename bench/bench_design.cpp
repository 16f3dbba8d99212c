// Lowest Peak's search on one row, as --set-phases lowest-peak runs it for each row of a table:
// 25 equal harmonics of 100 Hz (a period of 960 samples, measured at its own samples) and of
// 261.63 Hz (no whole period: 1024 evenly spaced points). The crest factor it reaches is
// reported beside the time.
#include <benchmark/benchmark.h>

#include "design/LowestPeak.h"

namespace {

using namespace brimsol;

void LowestPeakOnEqualHarmonics(benchmark::State& state) {
    const double f0 = static_cast<double>(state.range(0)) / 100.0;
    RowPartials partials;
    for (int k = 0; k < kHarmonicCount; ++k) {
        partials.amplitudes[k] = 1000.0;
        partials.frequencies[k] = (k + 1) * f0;
    }
    LowestPeakResult result;
    for (auto _ : state) {
        result = FindLowestPeakPhases(partials, 1);
        benchmark::DoNotOptimize(result);
    }
    state.counters["crest_db"] = result.crestDb;
    state.counters["schroeder_crest_db"] = result.schroederCrestDb;
    state.counters["renders"] = result.renders;
}
BENCHMARK(LowestPeakOnEqualHarmonics)->Arg(10000)->Arg(26163)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
