// All voices advance together block by block. Each sample still receives the voices in row
// order, saturating after each, and VoiceRenderer gives the same samples over any split of
// the range into blocks, so the result equals the row-by-row render of the Make Wave File job.
#include "job/MemoryRender.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

#include "RowVoices.h"
#include "job/RowParameters.h"
#include "render/VoiceRenderer.h"
#include "sources/SampleSourceCache.h"

namespace brimsol {

namespace {

constexpr std::uint32_t kBlockSamples = kSampleRate / 100;  // 10 ms: the first sound is quick

// One used row as a voice, with the parameter arrays it points at; its sources stay in the
// run's cache.
struct LiveVoice {
    std::vector<double> frequencies = std::vector<double>(kHarmonicCount);
    std::vector<double> amplitudes = std::vector<double>(kHarmonicCount);
    std::vector<double> phases = std::vector<double>(kHarmonicCount);
    VoiceParams voice;
    std::unique_ptr<VoiceRenderer> renderer;
};

MemoryRenderResult Run(const ToneTable& table, const MakeWaveSettings& settings,
                       std::int16_t* samples, std::uint32_t count,
                       std::atomic<std::uint32_t>* ready, const MakeWaveProgress& progress) {
    MemoryRenderResult result;
    if (!CheckSettings(settings, result.message)) return result;
    // The view spans the whole sound so that modulation is stretched over all of it; only
    // [0, count) is ever rendered, and the renderer touches no sample outside what it is asked
    // to render.
    const std::uint32_t full = SampleCountForDuration(settings.duration);
    count = std::min(count, full);
    MixBuffer mix{samples, full};

    const int last = FindLastUsedRow(table);
    // Every voice renders to the end, so the sources are kept until then.
    SampleSourceCache cache;
    std::vector<std::unique_ptr<LiveVoice>> voices;
    for (int row = 1; row <= last; ++row) {
        RowSources sources;
        if (!LoadRowSources(table, row, progress, cache, sources, result.warnings)) {
            result.status = MakeWaveResult::Status::Cancelled;
            return result;
        }
        auto v = std::make_unique<LiveVoice>();
        v->voice =
            RowVoice(table, row, settings, sources, v->frequencies, v->amplitudes, v->phases);
        v->renderer = std::make_unique<VoiceRenderer>(mix, v->voice);
        voices.push_back(std::move(v));
    }

    if (progress.report) progress.report(0.0);
    for (std::uint32_t done = 0; done < count;) {
        if (IsCancelled(progress)) {
            result.status = MakeWaveResult::Status::Cancelled;
            return result;
        }
        const std::uint32_t end = std::min(count, done + kBlockSamples);
        for (auto& v : voices) v->renderer->RenderTo(end);
        done = end;
        if (ready != nullptr) ready->store(done, std::memory_order_release);
        if (progress.report) progress.report(static_cast<double>(done) / count);
    }
    if (ready != nullptr) ready->store(count, std::memory_order_release);
    if (progress.report) progress.report(1.0);
    result.status = MakeWaveResult::Status::Written;
    return result;
}

}  // namespace

MemoryRenderResult RenderToneTableInto(const ToneTable& table, const MakeWaveSettings& settings,
                                       std::int16_t* samples, std::uint32_t count,
                                       std::atomic<std::uint32_t>* ready,
                                       const MakeWaveProgress& progress) {
    try {
        return Run(table, settings, samples, count, ready, progress);
    } catch (const std::bad_alloc&) {
        MemoryRenderResult result;
        result.message = "Out of memory.";
        return result;
    } catch (const std::exception& e) {
        MemoryRenderResult result;
        result.message = e.what();
        return result;
    }
}

}  // namespace brimsol
