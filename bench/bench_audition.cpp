// Hearing and seeing the sound: how long the window takes to draw the waveform of a
// 1000-second sound once it is rendered, and how soon an edit is heard in live audition.
//
//   WaveformSummary/build_1000s   one pass over 96,000,000 samples (done once per render, on
//                                 the worker thread)
//   WaveformView/draw_1000s       one paint of the whole sound, 1280 px wide, into an image
//   WaveformView/draw_zoomed      one paint of 0.1 s in the middle of it
//   Audition/first_block_4_voices from the edit to the player switching to the new sound: the
//                                 rows loaded, the first 10 ms block of a 4-voice table of 25
//                                 partials each rendered, SwitchTo (SDL's disk driver)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WaveformView.h"
#include "analysis/WaveformSummary.h"
#include "audio/WavePlayer.h"
#include "job/JobTypes.h"
#include "job/MemoryRender.h"
#include "table/ToneTable.h"

using namespace brimsol;

namespace {

constexpr std::size_t k1000Seconds = 96000ull * 1000;

std::shared_ptr<const std::vector<std::int16_t>> LongSound() {
    static const auto sound = [] {
        auto s = std::make_shared<std::vector<std::int16_t>>(k1000Seconds);
        for (std::size_t i = 0; i < s->size(); ++i) {
            // A slow swell of a 440 Hz tone with a burst of clipping every 100 s.
            const double t = static_cast<double>(i) / 96000.0;
            double v = 20000.0 * std::sin(t * 0.01) * std::sin(2 * 3.14159265358979 * 440 * t);
            if (std::fmod(t, 100.0) < 0.01) v *= 3;
            (*s)[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
        return s;
    }();
    return sound;
}

void BM_SummaryBuild(benchmark::State& state) {
    const auto sound = LongSound();
    for (auto _ : state) {
        WaveformSummary summary(sound);
        benchmark::DoNotOptimize(summary.SampleCount());
    }
}
BENCHMARK(BM_SummaryBuild)->Name("WaveformSummary/build_1000s")->Unit(benchmark::kMillisecond);

void DrawWaveform(benchmark::State& state, bool zoomed) {
    const auto summary = std::make_shared<const WaveformSummary>(LongSound());
    WaveformView view;
    view.resize(1280, 240);
    view.SetSummary(summary);
    if (zoomed) {
        view.ZoomAt(640, (k1000Seconds / 1280.0) / (9600.0 / 1280.0));  // 0.1 s across
        view.ScrollBy((k1000Seconds / 2) / view.SamplesPerPixel());
    }
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK_CAPTURE(DrawWaveform, draw_1000s, false)
    ->Name("WaveformView/draw_1000s")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawWaveform, draw_zoomed, true)
    ->Name("WaveformView/draw_zoomed")
    ->Unit(benchmark::kMillisecond);

ToneTable FourVoices(int variant) {
    ToneTable table;
    table.SetRowCount(5);
    for (int row = 1; row <= 4; ++row) {
        table.SetCellText(row, kColWaveFile, "sine.wav");
        table.SetCellText(row, kColMainFrequency, std::to_string(110 * row + variant));
        table.SetCellText(row, kColMainVolume, "1500");
        for (int k = 2; k <= kHarmonicCount; ++k)
            table.SetCellText(row, HarmonicColumn(k), std::to_string(1500 / k));
    }
    return table;
}

void BM_AuditionLatency(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    MakeWaveSettings settings;
    settings.duration = 10;
    const std::uint32_t count = SampleCountForDuration(settings.duration);
    WavePlayer player;
    std::string error;
    auto first = std::make_shared<SoundBuffer>(count);
    RenderToneTableInto(FourVoices(0), settings, first->MutableSamples(), count,
                        &first->ReadyCounter());
    if (!player.PlaySound(first, "Preview", true, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int variant = 1;
    for (auto _ : state) {
        const ToneTable table = FourVoices(variant++);
        const auto start = std::chrono::steady_clock::now();
        auto sound = std::make_shared<SoundBuffer>(count);
        std::atomic<bool> cancel{false};
        std::chrono::steady_clock::time_point switched{};
        MakeWaveProgress progress;
        progress.cancel = &cancel;
        progress.report = [&](double) {
            if (sound->ReadyCount() > 0 && !cancel.load()) {
                player.SwitchTo(sound, "Preview");
                switched = std::chrono::steady_clock::now();
                cancel.store(true);  // the rest of the render is not part of the latency
            }
        };
        RenderToneTableInto(table, settings, sound->MutableSamples(), count, &sound->ReadyCounter(),
                            progress);
        state.SetIterationTime(std::chrono::duration<double>(switched - start).count());
    }
    player.Stop();
}
BENCHMARK(BM_AuditionLatency)
    ->Name("Audition/first_block_4_voices")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
