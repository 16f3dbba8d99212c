// The job renders each used row as one voice over the whole MixBuffer, two halves at a time
// on two threads, in blocks so that progress can be shown and a cancel honoured, and writes
// the buffer through a temporary file that replaces the target only when complete.
#include "job/MakeWaveJob.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "files/SafeFile.h"
#include "job/DialogFields.h"
#include "job/RowParameters.h"
#include "render/VoiceRenderer.h"
#include "sources/SampleSources.h"
#include "wave/RiffWaveFile.h"

namespace brimsol {

namespace {

static_assert(kOutputWaveFormat.nSamplesPerSec == kSampleRate,
              "output files hold the rendered rate");
constexpr std::uint32_t kBlockSamples = kSampleRate / 8;  // 1/8 s between progress reports
constexpr char kOutOfMemory[] = "Out of memory.";

bool IsCancelled(const MakeWaveProgress& progress) {
    return progress.cancel != nullptr && progress.cancel->load(std::memory_order_relaxed);
}

// Why a named source gave no samples.
std::string NoSamplesReason(const WaveError& problem) {
    if (problem.kind == WaveErrorKind::None) return "the file holds no samples";
    std::string reason = problem.Describe();
    return reason.empty() ? std::string("the file holds no samples") : reason;
}

// The settings' own check, with the messages of the dialog's fields.
bool CheckSettings(const MakeWaveSettings& settings, std::string& message) {
    if (!(settings.duration >= kMinDuration && settings.duration <= kMaxDuration)) {
        message = NumberRangeMessage(kMinDuration, kMaxDuration);
        return false;
    }
    if (settings.harmonicN < kMinHarmonicN || settings.harmonicN > kMaxHarmonicN) {
        message = IntegerRangeMessage(kMinHarmonicN, kMaxHarmonicN);
        return false;
    }
    if (!std::isfinite(settings.volumeAdjust)) {
        message = kMsgEnterNumber;
        return false;
    }
    return true;
}

// The three sources of one row and the shape's peak; released when the row is done.
struct RowSources {
    SampleSource shape;
    SampleSource amplitudeModulation;
    SampleSource frequencyModulation;
    std::uint16_t shapePeak = 0;
};

void LoadNamedSource(const ToneTable& table, int row, int column, SampleSource& source,
                     std::vector<SourceWarning>& warnings) {
    const std::string& name = table.CellText(row, column);
    WaveError problem;
    source = LoadSampleSource(name, &problem);
    if (source.IsPresent() && source.sampleCount == 0) {
        warnings.push_back(SourceWarning{row, column, name, NoSamplesReason(problem)});
    }
}

// Renders one voice into `mix`: [0, split) here, [split, end) on a second thread, both block
// by block. Returns false when cancelled. `done` counts the samples rendered so far for the
// progress reports.
class VoiceJob {
public:
    VoiceJob(MixBuffer& mix, const VoiceParams& voice, const MakeWaveProgress& progress)
            : m_mix(mix), m_voice(voice), m_progress(progress) {}

    template <class Report>
    bool Run(Report&& report) {
        const std::uint32_t end = m_mix.sampleCount;
        const std::uint32_t split = end / 2;
        VoiceRenderer first(m_mix, m_voice);
        VoiceRenderer second(m_mix, m_voice);
        second.Seek(split);

        std::thread worker;
        // Stops and joins the second half on every way out, a throwing report included.
        struct JoinOnExit {
            std::thread& thread;
            std::atomic<bool>& stop;
            ~JoinOnExit() {
                if (thread.joinable()) {
                    stop.store(true);
                    thread.join();
                }
            }
        } joinOnExit{worker, m_stop};
        bool secondOnThisThread = false;
        try {
            worker = std::thread([this, &second, end] { RenderHalf(second, end); });
        } catch (const std::system_error&) {
            secondOnThisThread = true;  // no thread to be had: render both halves here
        }

        while (first.Position() < split) {
            if (IsCancelled(m_progress)) {
                m_stop.store(true);
                break;
            }
            const std::uint32_t blockEnd =
                std::min<std::uint32_t>(split, first.Position() + kBlockSamples);
            const std::uint32_t before = first.Position();
            first.RenderTo(blockEnd);
            m_done.fetch_add(blockEnd - before);
            report(m_done.load());
        }
        if (secondOnThisThread) {
            RenderHalf(second, end);
        } else {
            worker.join();
        }
        if (m_failure) std::rethrow_exception(m_failure);
        return !m_stop.load() && !IsCancelled(m_progress);
    }

private:
    void RenderHalf(VoiceRenderer& renderer, std::uint32_t end) {
        try {
            while (renderer.Position() < end) {
                if (m_stop.load() || IsCancelled(m_progress)) {
                    m_stop.store(true);
                    return;
                }
                const std::uint32_t blockEnd =
                    std::min<std::uint32_t>(end, renderer.Position() + kBlockSamples);
                const std::uint32_t before = renderer.Position();
                renderer.RenderTo(blockEnd);
                m_done.fetch_add(blockEnd - before);
            }
        } catch (...) {
            m_failure = std::current_exception();
            m_stop.store(true);
        }
    }

    MixBuffer& m_mix;
    const VoiceParams& m_voice;
    const MakeWaveProgress& m_progress;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_done{0};
    std::exception_ptr m_failure;
};

MakeWaveResult Failed(std::string message, MakeWaveResult result = {}) {
    result.status = MakeWaveResult::Status::Failed;
    result.message = std::move(message);
    return result;
}

MakeWaveResult Run(const ToneTable& table, const MakeWaveSettings& settings,
                   const std::string& outputPath, const MakeWaveProgress& progress) {
    MakeWaveResult result;
    std::string message;
    if (!CheckSettings(settings, message)) return Failed(message);

    // Open the output first, so that an unwritable path fails before any rendering. The
    // replacement is declared before the wave file so that the file is closed before the
    // temporary file is removed.
    SafeFileReplacement replacement(outputPath);
    if (!replacement.Create(message)) return Failed(CannotWriteMessage(outputPath, message));
    CRiffWaveFile wave;
    if (!Succeeded(wave.OpenWave(replacement.TemporaryPath().c_str(), &kOutputWaveFormat,
                                 kWaveModeWrite))) {
        return Failed(CannotWriteMessage(outputPath, wave.LastError().Describe()));
    }

    const std::uint32_t sampleCount = SampleCountForDuration(settings.duration);
    result.sampleCount = sampleCount;
    std::vector<std::int16_t> samples(sampleCount, 0);
    MixBuffer mix{samples.data(), sampleCount};
    std::vector<double> phases(kHarmonicCount), frequencies(kHarmonicCount),
        amplitudes(kHarmonicCount);

    const int last = FindLastUsedRow(table);
    const std::uint64_t totalWork =
        static_cast<std::uint64_t>(std::max(last, 1)) * std::max<std::uint32_t>(sampleCount, 1);
    std::uint64_t rowsDone = 0;
    const auto report = [&](std::uint64_t doneInRow) {
        if (progress.report)
            progress.report(static_cast<double>(rowsDone + doneInRow) /
                            static_cast<double>(totalWork));
    };
    if (progress.report) progress.report(0.0);

    for (int row = 1; row <= last; ++row) {
        if (IsCancelled(progress)) {
            result.status = MakeWaveResult::Status::Cancelled;
            return result;
        }
        RowSources sources;
        const std::string& shapeName = table.CellText(row, kColWaveFile);
        if (!IsSineShapeName(shapeName)) {
            LoadNamedSource(table, row, kColWaveFile, sources.shape, result.warnings);
            sources.shapePeak = PeakMagnitude(sources.shape);
        }
        LoadNamedSource(table, row, kColAmModulation, sources.amplitudeModulation, result.warnings);
        LoadNamedSource(table, row, kColFmModulation, sources.frequencyModulation, result.warnings);
        FillRowParameters(table, row, settings.harmonicN, frequencies.data(), amplitudes.data(),
                          phases.data());

        VoiceParams voice;
        voice.harmonicCount = kHarmonicCount;
        voice.frequencies = frequencies.data();
        voice.amplitudes = amplitudes.data();
        voice.phases = phases.data();
        voice.shape = &sources.shape;
        voice.shapePeak = sources.shapePeak;
        voice.amplitudeModulation = &sources.amplitudeModulation;
        voice.frequencyModulation = &sources.frequencyModulation;
        voice.volumeAdjust = settings.volumeAdjust;

        VoiceJob job(mix, voice, progress);
        if (!job.Run(report)) {
            result.status = MakeWaveResult::Status::Cancelled;
            return result;
        }
        rowsDone += sampleCount;
    }
    if (IsCancelled(progress)) {
        result.status = MakeWaveResult::Status::Cancelled;
        return result;
    }

    // The file holds the samples low byte first.
    if constexpr (std::endian::native == std::endian::big) {
        for (std::int16_t& s : samples) {
            const auto u = static_cast<std::uint16_t>(s);
            s = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
        }
    }
    const std::uint32_t length = 2 * sampleCount;
    std::uint32_t written = 0;
    const HRESULT writeResult = wave.WriteDataBytes(
        length, reinterpret_cast<const std::uint8_t*>(samples.data()), &written);
    if (!Succeeded(writeResult) || written != length) {
        return Failed(CannotWriteMessage(outputPath, wave.LastError().Describe()),
                      std::move(result));
    }
    std::vector<std::int16_t>().swap(samples);
    if (!Succeeded(wave.CloseWave())) {
        return Failed(CannotWriteMessage(outputPath, wave.LastError().Describe()),
                      std::move(result));
    }
    if (!replacement.Commit(message))
        return Failed(CannotWriteMessage(outputPath, message), std::move(result));
    if (progress.report) progress.report(1.0);
    result.status = MakeWaveResult::Status::Written;
    return result;
}

}  // namespace

std::uint32_t SampleCountForDuration(double duration) {
    const double count = duration * static_cast<double>(kSampleRate) + 0.5;
    // Only the admitted durations (0.001 to 1000) reach the job; anything else is clamped
    // rather than converted out of range.
    if (!(count >= 0.0)) return 0;
    if (count >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(count);
}

MakeWaveResult MakeWaveFile(const ToneTable& table, const MakeWaveSettings& settings,
                            const std::string& outputPath, const MakeWaveProgress& progress) {
    try {
        return Run(table, settings, outputPath, progress);
    } catch (const std::bad_alloc&) {
        return Failed(kOutOfMemory);
    } catch (const std::exception& e) {
        return Failed(CannotWriteMessage(outputPath, e.what()));
    } catch (...) {
        return Failed(CannotWriteMessage(outputPath, "unexpected failure"));
    }
}

}  // namespace brimsol
