// The rows are read one after another, each loaded and made a voice the same way whatever
// the policy; the policy decides only when the voices gathered so far are rendered (a batch)
// and how (chunks on the pool over the whole sound, or blocks from the front).
#include "TableRender.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "RenderScheduler.h"
#include "RowVoices.h"
#include "VoiceChunks.h"
#include "files/MessageText.h"
#include "render/SampleRules.h"
#include "render/VoiceRenderer.h"
#include "sources/SampleSourceCache.h"
#include "table/WaveFileNames.h"

namespace brimsol {

namespace {

// Under RowBatches a batch of consecutive rows is rendered in chunks shared out among the
// pool's threads, every chunk adding the batch's voices in row order: a table of many short
// voices keeps every thread busy, as one long voice does, and waits for the threads once per
// batch rather than once per row. A batch ends once it holds enough work to share out, or
// kMaxBatchRows rows, or kMaxBatchSourceBytes of sources, which stay loaded until their batch
// is rendered.
constexpr std::uint64_t kBatchWork = std::uint64_t{1} << 23;  // partial-samples, ~8 ms
constexpr std::size_t kMaxBatchRows = 32;
constexpr std::uint64_t kMaxBatchSourceBytes = std::uint64_t{64} << 20;
// Less work than this is rendered on the job's own thread: a few milliseconds at most, less
// than waking the pool's threads would win.
constexpr std::uint64_t kWorthSharing = std::uint64_t{1} << 20;  // partial-samples

// One row's voice, with the arrays and sources it points at, while its batch waits.
struct PendingVoice {
    int row = 0;
    RowSources sources;
    std::vector<double> frequencies = std::vector<double>(kHarmonicCount);
    std::vector<double> amplitudes = std::vector<double>(kHarmonicCount);
    std::vector<double> phases = std::vector<double>(kHarmonicCount);
    VoiceParams params;
};

// The partial-samples a voice renders over `samples` samples.
std::uint64_t VoiceWork(const VoiceParams& voice, std::uint32_t samples) {
    std::uint64_t partials = 0;
    for (std::int32_t k = 0; k < voice.harmonicCount; ++k) {
        if (voice.amplitudes[k] > 0.0) ++partials;
    }
    return partials * samples;
}

std::uint64_t SourceBytes(const RowSources& sources) {
    std::uint64_t bytes = 0;
    for (const SampleSource* source :
         {sources.shape, sources.amplitudeModulation, sources.frequencyModulation}) {
        bytes += 2 * static_cast<std::uint64_t>(std::max(source->sampleCount, 0));
    }
    return bytes;
}

MakeWaveResult Failed(std::string message, MakeWaveResult result = {}) {
    result.status = MakeWaveResult::Status::Failed;
    result.message = std::move(message);
    return result;
}

MakeWaveResult Cancelled(MakeWaveResult result) {
    result.status = MakeWaveResult::Status::Cancelled;
    return result;
}

// The voices of one batch and the render of them by the policy.
class Batch {
public:
    Batch(const RenderPolicy& policy, const MakeWaveProgress& progress, RenderSink& sink,
          MixBuffer mix, std::uint32_t count, int last, const ExactTarget* exact)
            : m_exact(exact),
              m_policy(policy),
              m_progress(progress),
              m_sink(sink),
              m_mix(mix),
              m_count(count),
              m_totalWork(static_cast<std::uint64_t>(std::max(last, 1)) *
                          std::max<std::uint32_t>(mix.sampleCount, 1)) {}

    void Add(std::unique_ptr<PendingVoice> voice) {
        m_work += VoiceWork(voice->params, m_mix.sampleCount);
        m_sourceBytes += SourceBytes(voice->sources);
        m_voices.push_back(std::move(voice));
    }

    // Whether the batch is to be rendered before the next row is read.
    bool IsFull() const {
        return m_policy.batching == RenderBatching::RowBatches &&
               (m_work >= kBatchWork || m_voices.size() >= kMaxBatchRows ||
                m_sourceBytes >= kMaxBatchSourceBytes);
    }

    // Renders the batch's voices into the mix; false when cancelled. The voices stay until
    // Clear, so that their sources can be let go first.
    bool Render() {
        return m_policy.batching == RenderBatching::RowBatches ? RenderInChunks()
                                                               : RenderFrontToBack();
    }

    const std::vector<std::unique_ptr<PendingVoice>>& Voices() const { return m_voices; }

    void Clear() {
        m_rowsDone += static_cast<std::uint64_t>(m_voices.size()) * m_mix.sampleCount;
        m_voices.clear();
        m_work = m_sourceBytes = 0;
    }

private:
    bool RenderInChunks() {
        if (m_voices.empty()) return true;
        std::vector<const VoiceParams*> voices;
        for (const auto& voice : m_voices) voices.push_back(&voice->params);
        const auto report = [this](std::uint64_t doneInBatch) {
            if (m_progress.report)
                m_progress.report(static_cast<double>(m_rowsDone + doneInBatch) /
                                  static_cast<double>(m_totalWork));
        };
        RenderScheduler alone(0);
        if (m_exact != nullptr) {
            const bool finished = RenderExactInChunks(
                m_work >= kWorthSharing ? RenderScheduler::Shared() : alone, *m_exact, voices,
                [this] { return IsCancelled(m_progress); }, report);
            return finished && !IsCancelled(m_progress);
        }
        const bool finished = RenderVoicesInChunks(
            m_work >= kWorthSharing ? RenderScheduler::Shared() : alone, m_mix, voices,
            m_policy.blockSamples, [this] { return IsCancelled(m_progress); }, report);
        return finished && !IsCancelled(m_progress);
    }

    bool RenderFrontToBack() {
        // The view spans the whole sound so that modulation is stretched over all of it; only
        // [0, m_count) is rendered, and the renderer touches no sample outside what it is
        // asked to render.
        std::vector<std::unique_ptr<VoiceRenderer>> renderers;
        for (const auto& voice : m_voices)
            renderers.push_back(std::make_unique<VoiceRenderer>(m_mix, voice->params));
        const std::uint32_t block = std::max<std::uint32_t>(m_policy.blockSamples, 1);
        for (std::uint32_t done = 0; done < m_count;) {
            if (IsCancelled(m_progress)) return false;
            const std::uint32_t end = std::min(m_count, done + block);
            for (auto& renderer : renderers) renderer->RenderTo(end);
            done = end;
            m_sink.Ready(done);
            if (m_progress.report) m_progress.report(static_cast<double>(done) / m_count);
        }
        m_sink.Ready(m_count);
        return true;
    }

    const ExactTarget* m_exact;  // null: the fast renderer
    const RenderPolicy& m_policy;
    const MakeWaveProgress& m_progress;
    RenderSink& m_sink;
    MixBuffer m_mix;
    std::uint32_t m_count;
    std::uint64_t m_totalWork;  // partial-samples as progress counts them: rows x samples
    std::uint64_t m_rowsDone = 0;
    std::vector<std::unique_ptr<PendingVoice>> m_voices;
    std::uint64_t m_work = 0, m_sourceBytes = 0;
};

MakeWaveResult Run(const ToneTable& table, const MakeWaveSettings& settings,
                   const RenderPolicy& policy, RenderSink& sink, const MakeWaveProgress& progress) {
    MakeWaveResult result;
    std::string message;
    if (!CheckSettings(settings, message)) return Failed(message);

    // The sink's output first, so that an unwritable path fails before any rendering.
    const bool fast = settings.mix == SoundMix::Classic && !(settings.fadeInMs > 0.0) &&
                      !(settings.fadeOutMs > 0.0);
    if (!fast && policy.batching != RenderBatching::RowBatches)
        return Failed("this render takes the classic mix without fades only");
    MixBuffer mix;
    std::uint32_t count = 0;
    const std::uint32_t sampleCount = settings.sampleRate == kSampleRate
                                          ? SampleCountForDuration(settings.duration)
                                          : SampleCountAt(settings.duration, settings.sampleRate);
    if (!sink.Open(sampleCount, mix, count, message)) return Failed(message);
    result.sampleCount = count;
    std::optional<ExactTarget> exact;
    if (!fast) {
        exact.emplace();
        exact->mix = mix;
        exact->fades.lengths = FadeLengthsAt(settings.fadeInMs, settings.fadeOutMs,
                                             settings.sampleRate, mix.sampleCount);
        exact->fades.shape = settings.fadeShape;
        if (settings.mix == SoundMix::Precise) {
            exact->accumulators = sink.Accumulators();
            if (exact->accumulators == nullptr)
                return Failed("this render takes the classic mix only");
        }
    }

    const int last = FindLastUsedRow(table);
    if (progress.report) progress.report(0.0);

    SampleSourceCache cache;
    const std::unordered_map<std::string, int> lastRow = LastRowNaming(table, last);
    Batch batch(policy, progress, sink, mix, count, last, exact ? &*exact : nullptr);
    // Renders the batch and lets go of the sources no later row names; false when cancelled.
    const auto renderBatch = [&] {
        if (!batch.Render()) return false;
        for (const auto& voice : batch.Voices())
            ReleaseRowSources(table, voice->row, lastRow, cache);
        batch.Clear();
        return true;
    };
    for (int row = 1; row <= last; ++row) {
        if (IsCancelled(progress)) return Cancelled(std::move(result));
        auto voice = std::make_unique<PendingVoice>();
        voice->row = row;
        if (!LoadRowSources(table, row, progress, cache, voice->sources, result.warnings)) {
            return Cancelled(std::move(result));
        }
        AddFormatWarnings(table, row, result.formatWarnings);
        voice->params = RowVoice(table, row, settings, voice->sources, voice->frequencies,
                                 voice->amplitudes, voice->phases);
        batch.Add(std::move(voice));
        if ((row == last || batch.IsFull()) && !renderBatch()) return Cancelled(std::move(result));
    }
    // Without a used row the sound is silence, which front to back still hands on block by
    // block.
    if (last == 0 && !renderBatch()) return Cancelled(std::move(result));
    if (IsCancelled(progress)) return Cancelled(std::move(result));

    if (!sink.Finish(message)) return Failed(message, std::move(result));
    if (progress.report) progress.report(1.0);
    result.status = MakeWaveResult::Status::Written;
    return result;
}

}  // namespace

MakeWaveResult RenderTable(const ToneTable& table, const MakeWaveSettings& settings,
                           const RenderPolicy& policy, RenderSink& sink,
                           const MakeWaveProgress& progress, const std::string& tableFolder) {
    try {
        if (tableFolder.empty()) return Run(table, settings, policy, sink, progress);
        // Relative names resolve against the table's folder; the warnings name the cells'
        // own texts.
        MakeWaveResult result =
            Run(ResolveWaveFileNames(table, tableFolder), settings, policy, sink, progress);
        for (SourceWarning& warning : result.warnings)
            warning.file = table.CellText(warning.row, warning.column);
        for (SourceWarning& warning : result.formatWarnings)
            warning.file = table.CellText(warning.row, warning.column);
        return result;
    } catch (const std::bad_alloc&) {
        return Failed(kMsgOutOfMemory);
    } catch (const std::exception& e) {
        return Failed(sink.FailureMessage(e.what()));
    } catch (...) {
        return Failed(sink.FailureMessage("unexpected failure"));
    }
}

}  // namespace brimsol
