// All voices advance together block by block. Each sample still receives the voices in row
// order, saturating after each, and VoiceRenderer gives the same samples over any split of
// the range into blocks, so the result equals the row-by-row render of the Make Wave File job.
#include "job/MemoryRender.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

#include "job/DialogFields.h"
#include "job/RowParameters.h"
#include "render/VoiceRenderer.h"
#include "sources/SampleSources.h"

namespace brimsol {

namespace {

constexpr std::uint32_t kBlockSamples = kSampleRate / 100;  // 10 ms: the first sound is quick

// One used row as a voice, with everything it points at.
struct RowVoice {
    SampleSource shape;
    SampleSource amplitudeModulation;
    SampleSource frequencyModulation;
    std::vector<double> frequencies = std::vector<double>(kHarmonicCount);
    std::vector<double> amplitudes = std::vector<double>(kHarmonicCount);
    std::vector<double> phases = std::vector<double>(kHarmonicCount);
    VoiceParams voice;
    std::unique_ptr<VoiceRenderer> renderer;
};

void LoadNamed(const ToneTable& table, int row, int column, SampleSource& source,
               std::vector<SourceWarning>& warnings) {
    const std::string& name = table.CellText(row, column);
    WaveError problem;
    source = LoadSampleSource(name, &problem);
    if (source.IsPresent() && source.sampleCount == 0) {
        std::string reason =
            problem.kind == WaveErrorKind::None ? std::string() : problem.Describe();
        if (reason.empty()) reason = "the file holds no samples";
        warnings.push_back(SourceWarning{row, column, name, reason});
    }
}

bool IsCancelled(const MakeWaveProgress& progress) {
    return progress.cancel != nullptr && progress.cancel->load(std::memory_order_relaxed);
}

MemoryRenderResult Run(const ToneTable& table, const MakeWaveSettings& settings,
                       std::int16_t* samples, std::uint32_t count,
                       std::atomic<std::uint32_t>* ready, const MakeWaveProgress& progress) {
    MemoryRenderResult result;
    if (!(settings.duration >= kMinDuration && settings.duration <= kMaxDuration)) {
        result.message = NumberRangeMessage(kMinDuration, kMaxDuration);
        return result;
    }
    if (settings.harmonicN < kMinHarmonicN || settings.harmonicN > kMaxHarmonicN) {
        result.message = IntegerRangeMessage(kMinHarmonicN, kMaxHarmonicN);
        return result;
    }
    if (!std::isfinite(settings.volumeAdjust)) {
        result.message = kMsgEnterNumber;
        return result;
    }
    // The view spans the whole sound so that modulation is stretched over all of it; only
    // [0, count) is ever rendered, and the renderer touches no sample outside what it is asked
    // to render.
    const std::uint32_t full = SampleCountForDuration(settings.duration);
    count = std::min(count, full);
    MixBuffer mix{samples, full};

    const int last = FindLastUsedRow(table);
    std::vector<std::unique_ptr<RowVoice>> voices;
    for (int row = 1; row <= last; ++row) {
        auto v = std::make_unique<RowVoice>();
        if (!IsSineShapeName(table.CellText(row, kColWaveFile))) {
            LoadNamed(table, row, kColWaveFile, v->shape, result.warnings);
        }
        LoadNamed(table, row, kColAmModulation, v->amplitudeModulation, result.warnings);
        LoadNamed(table, row, kColFmModulation, v->frequencyModulation, result.warnings);
        FillRowParameters(table, row, settings.harmonicN, v->frequencies.data(),
                          v->amplitudes.data(), v->phases.data());
        v->voice.harmonicCount = kHarmonicCount;
        v->voice.frequencies = v->frequencies.data();
        v->voice.amplitudes = v->amplitudes.data();
        v->voice.phases = v->phases.data();
        v->voice.shape = &v->shape;
        v->voice.shapePeak = PeakMagnitude(v->shape);
        v->voice.amplitudeModulation = &v->amplitudeModulation;
        v->voice.frequencyModulation = &v->frequencyModulation;
        v->voice.volumeAdjust = settings.volumeAdjust;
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
