// The job renders each used row as one voice over the whole MixBuffer, in chunks shared out
// among a fixed pool of render threads, in blocks so that progress can be shown and a cancel
// honoured, and writes the buffer through a temporary file that replaces the target only when
// complete.
#include "job/MakeWaveJob.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

#include "RowVoices.h"
#include "VoiceChunks.h"
#include "files/MessageText.h"
#include "files/SafeFile.h"
#include "job/DialogFields.h"
#include "job/RowParameters.h"
#include "render/VoiceRenderer.h"
#include "sources/SampleSourceCache.h"
#include "sources/SampleSources.h"
#include "table/WaveFileNames.h"
#include "wave/RiffWaveFile.h"

namespace brimsol {

namespace {

static_assert(kOutputWaveFormat.nSamplesPerSec == kSampleRate,
              "output files hold the rendered rate");
constexpr std::uint32_t kBlockSamples = kSampleRate / 8;  // 1/8 s between progress reports
constexpr char kOutOfMemory[] = "Out of memory.";
// How every output file begins until it is finished: the RIFF size is still 0.
constexpr std::string_view kUnfinishedWaveStart{"RIFF\0\0\0\0WAVEfmt ", 16};

// Rows are rendered in batches of consecutive rows, each batch in chunks shared out among
// the pool's threads, every chunk adding the batch's voices in row order (so that the
// samples are RenderVoice's, row after row): a table of many short voices keeps every thread
// busy, as one long voice does, and waits for the threads once per batch rather than once
// per row. A batch ends once it holds enough work to share out, or kMaxBatchRows rows, or
// kMaxBatchSourceBytes of sources, which stay loaded until their batch is rendered.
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

// The mix buffer, all zeros. Buffers of kMappedFrom bytes or more are mapped straight from
// the system as zero pages, which the render threads, not this one, fault in as they first
// touch their chunks, on a 2 MiB boundary and asked to come in huge pages where the system
// gives them: a render then takes one fault per 2 MiB instead of two per 4 KiB (a read of
// the zero page, then the write), and faults cost microseconds each, far more in a virtual
// machine. Smaller ones come from calloc.
class SampleMemory {
public:
    explicit SampleMemory(std::uint32_t count) {
        const std::size_t bytes = 2 * static_cast<std::size_t>(std::max<std::uint32_t>(count, 1));
        if (bytes < kMappedFrom) {
            m_samples = static_cast<std::int16_t*>(std::calloc(bytes, 1));
            if (m_samples == nullptr) throw std::bad_alloc();
            return;
        }
        m_mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        // A huge page more than needed, so that the buffer can start on a boundary; the
        // slack on either side goes back at once.
        const std::size_t reserved = m_mapped + kHugePage;
        void* memory =
            mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(memory);
        const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start) munmap(memory, aligned - start);
        const std::size_t tail = start + reserved - (aligned + m_mapped);
        if (tail > 0) munmap(reinterpret_cast<void*>(aligned + m_mapped), tail);
        madvise(reinterpret_cast<void*>(aligned), m_mapped, MADV_HUGEPAGE);  // only a hint
        m_samples = reinterpret_cast<std::int16_t*>(aligned);
    }
    ~SampleMemory() { reset(); }
    SampleMemory(const SampleMemory&) = delete;
    SampleMemory& operator=(const SampleMemory&) = delete;

    std::int16_t* get() const { return m_samples; }
    std::int16_t& operator[](std::size_t index) const { return m_samples[index]; }
    void reset() {
        if (m_samples == nullptr) return;
        if (m_mapped != 0) {
            munmap(m_samples, m_mapped);
        } else {
            std::free(m_samples);
        }
        m_samples = nullptr;
    }

private:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kMappedFrom = std::size_t{128} << 10;
    std::int16_t* m_samples = nullptr;
    std::size_t m_mapped = 0;  // bytes mapped; 0 for a calloc block
};

MakeWaveResult Failed(std::string message, MakeWaveResult result = {}) {
    result.status = MakeWaveResult::Status::Failed;
    result.message = std::move(message);
    return result;
}

MakeWaveResult Cancelled(MakeWaveResult result) {
    result.status = MakeWaveResult::Status::Cancelled;
    return result;
}

// The output while the job runs: a temporary file beside the target, written by the
// descriptor that created it, that takes the target's name only at Commit. The wave file is
// declared after the replacement, so that it lets go of the descriptor first.
class OutputFile {
public:
    OutputFile(const std::string& path, const SafeFileOptions& options)
            : m_path(path), m_replacement(path, options) {}

    // Creates the temporary file and writes the wave header into it.
    bool Open(std::string& message) {
        std::string reason;
        if (!m_replacement.Create(reason)) {
            message = CannotWriteMessage(m_path, reason);
            return false;
        }
        if (!Succeeded(m_wave.OpenWaveDescriptor(m_replacement.Descriptor(), &kOutputWaveFormat))) {
            message = CannotWriteMessage(m_path, m_wave.LastError().Describe());
            return false;
        }
        return true;
    }

    // Appends the samples, low byte first, and finishes the wave file; frees the samples
    // once they are written.
    bool Write(SampleMemory& samples, std::uint32_t count, std::string& message) {
        if constexpr (std::endian::native == std::endian::big) {
            for (std::uint32_t k = 0; k < count; ++k) {
                const auto u = static_cast<std::uint16_t>(samples[k]);
                samples[k] =
                    static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
            }
        }
        const auto length = static_cast<std::uint32_t>(2 * static_cast<std::uint64_t>(count));
        std::uint32_t written = 0;
        const HRESULT result = m_wave.WriteDataBytes(
            length, reinterpret_cast<const std::uint8_t*>(samples.get()), &written);
        if (!Succeeded(result) || written != length) {
            message = CannotWriteMessage(m_path, m_wave.LastError().Describe());
            return false;
        }
        samples.reset();
        if (!Succeeded(m_wave.CloseWave())) {
            message = CannotWriteMessage(m_path, m_wave.LastError().Describe());
            return false;
        }
        return true;
    }

    // Puts the finished file in the target's place.
    bool Commit(std::string& message) {
        std::string reason;
        if (!m_replacement.Commit(reason)) {
            message = CannotWriteMessage(m_path, reason);
            return false;
        }
        return true;
    }

private:
    const std::string& m_path;
    SafeFileReplacement m_replacement;
    CRiffWaveFile m_wave;
};

MakeWaveResult Run(const ToneTable& table, const MakeWaveSettings& settings,
                   const std::string& outputPath, const MakeWaveProgress& progress) {
    MakeWaveResult result;
    std::string message;
    if (!CheckSettings(settings, message)) return Failed(message);

    // Open the output first, so that an unwritable path fails before any rendering.
    SafeFileOptions options;
    options.replaceLinkedFile = settings.replaceLinkedFile;
    options.intoDescriptor = settings.outputDescriptor;
    options.leadingBytes = std::string(kUnfinishedWaveStart);
    OutputFile output(outputPath, options);
    if (!output.Open(message)) return Failed(message);

    const std::uint32_t sampleCount = SampleCountForDuration(settings.duration);
    result.sampleCount = sampleCount;
    SampleMemory samples(sampleCount);
    MixBuffer mix{samples.get(), sampleCount};

    const int last = FindLastUsedRow(table);
    const std::uint64_t totalWork =
        static_cast<std::uint64_t>(std::max(last, 1)) * std::max<std::uint32_t>(sampleCount, 1);
    std::uint64_t rowsDone = 0;
    const auto report = [&](std::uint64_t doneInBatch) {
        if (progress.report)
            progress.report(static_cast<double>(rowsDone + doneInBatch) /
                            static_cast<double>(totalWork));
    };
    if (progress.report) progress.report(0.0);

    SampleSourceCache cache;
    const std::unordered_map<std::string, int> lastRow = LastRowNaming(table, last);
    std::vector<std::unique_ptr<PendingVoice>> batch;
    std::uint64_t batchWork = 0, batchSourceBytes = 0;
    // Renders the batch and lets go of the sources no later row names; false when cancelled.
    const auto renderBatch = [&] {
        std::vector<const VoiceParams*> voices;
        for (const auto& voice : batch) voices.push_back(&voice->params);
        RenderScheduler alone(0);
        const bool finished = RenderVoicesInChunks(
            batchWork >= kWorthSharing ? RenderScheduler::Shared() : alone, mix, voices,
            kBlockSamples, [&progress] { return IsCancelled(progress); }, report);
        if (!finished || IsCancelled(progress)) return false;
        for (const auto& voice : batch) {
            ReleaseRowSources(table, voice->row, lastRow, cache);
            rowsDone += sampleCount;
        }
        batch.clear();
        batchWork = batchSourceBytes = 0;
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
        batchWork += VoiceWork(voice->params, sampleCount);
        batchSourceBytes += SourceBytes(voice->sources);
        batch.push_back(std::move(voice));
        if (row == last || batchWork >= kBatchWork || batch.size() >= kMaxBatchRows ||
            batchSourceBytes >= kMaxBatchSourceBytes) {
            if (!renderBatch()) return Cancelled(std::move(result));
        }
    }
    if (IsCancelled(progress)) return Cancelled(std::move(result));

    if (!output.Write(samples, sampleCount, message) || !output.Commit(message)) {
        return Failed(message, std::move(result));
    }
    if (progress.report) progress.report(1.0);
    result.status = MakeWaveResult::Status::Written;
    return result;
}

}  // namespace

std::string DescribeFormatWarning(const SourceWarning& warning) {
    return "row " + std::to_string(warning.row) + ", column \"" +
           ToneTable::HeaderText(warning.column) + "\": \"" + MessageText(warning.file) + "\" is " +
           warning.reason + "; read as 16-bit samples";
}

std::uint32_t SampleCountForDuration(double duration) {
    const double count = duration * static_cast<double>(kSampleRate) + 0.5;
    // Only the admitted durations (0.001 to 1000) reach the job; anything else is clamped
    // rather than converted out of range.
    if (!(count >= 0.0)) return 0;
    if (count >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(count);
}

MakeWaveResult MakeWaveFile(const ToneTable& table, const MakeWaveSettings& settings,
                            const std::string& outputPath, const MakeWaveProgress& progress,
                            const std::string& tableFolder) {
    try {
        if (tableFolder.empty()) return Run(table, settings, outputPath, progress);
        // Relative names resolve against the table's folder; the warnings name the cells'
        // own texts.
        MakeWaveResult result =
            Run(ResolveWaveFileNames(table, tableFolder), settings, outputPath, progress);
        for (SourceWarning& warning : result.warnings)
            warning.file = table.CellText(warning.row, warning.column);
        for (SourceWarning& warning : result.formatWarnings)
            warning.file = table.CellText(warning.row, warning.column);
        return result;
    } catch (const std::bad_alloc&) {
        return Failed(kOutOfMemory);
    } catch (const std::exception& e) {
        return Failed(CannotWriteMessage(outputPath, e.what()));
    } catch (...) {
        return Failed(CannotWriteMessage(outputPath, "unexpected failure"));
    }
}

}  // namespace brimsol
