// One worker thread takes the newest request; a request that a newer one replaces is
// cancelled through its flag and stops at its next 10 ms block. The worker talks to the
// player directly (WavePlayer is thread-safe), so the first block of a new sound reaches the
// device without waiting for the window's event loop; results reach the window through
// queued calls, and a result of an overtaken request is dropped.
#include "PreviewController.h"

#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "analysis/SoundForecast.h"
#include "job/MemoryRender.h"
#include "render/MixBuffer.h"
#include "wave/RiffWaveFile.h"

using namespace brimsol;

namespace {

// How often the timer samples the player for the status line and position.
constexpr int kPollMilliseconds = 100;

// Compares only duration, harmonicN and volumeAdjust; TableChanged uses it to skip a new audition
// render when these and the table are equal.
bool SameSound(const MakeWaveSettings& a, const MakeWaveSettings& b) {
    return a.duration == b.duration && a.harmonicN == b.harmonicN &&
           a.volumeAdjust == b.volumeAdjust;
}

}  // namespace

// One job, shared between the window thread and the worker: the worker reads table, settings and
// path, while the window thread may set cancel, which is atomic for that reason. generation lets
// Publish drop results of overtaken requests, and requested is stamped at construction to time the
// delay to the first sound.
struct PreviewController::Request {
    enum class Kind { Render, File } kind = Kind::Render;
    ToneTable table;
    MakeWaveSettings settings;
    QString path;
    PlayMode play = PlayMode::None;
    std::uint64_t generation = 0;
    std::atomic<bool> cancel{false};
    std::chrono::steady_clock::time_point requested = std::chrono::steady_clock::now();
};

PreviewController::PreviewController(QObject* parent) : QObject(parent) {
    // Lets RenderedSound pointers travel through queued signals.
    qRegisterMetaType<std::shared_ptr<const RenderedSound>>();
    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMilliseconds);
    connect(m_poll, &QTimer::timeout, this, &PreviewController::PollPlayer);
    m_poll->start();
    // Started last, once the timer and the other members that the worker and PollPlayer use exist.
    m_worker = std::thread([this] { WorkerLoop(); });
}

PreviewController::~PreviewController() {
    {
        // Setting quit, cancelling the running request and dropping the pending one under one lock
        // means the worker returns at its next wait; join waits for it before the player is
        // stopped.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        if (m_running) m_running->cancel.store(true);
        m_pending.reset();
    }
    m_wake.notify_all();
    m_worker.join();
    m_player.Stop();
}

void PreviewController::Submit(std::shared_ptr<Request> request) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each submission takes a new generation and replaces any pending request that has not
        // started, so only the newest survives; the running one is asked to cancel, not waited
        // for.
        request->generation = ++m_generation;
        if (m_running) m_running->cancel.store(true);
        m_pending = std::move(request);
    }
    m_wake.notify_all();
}

bool PreviewController::IsRendering() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // True from Submit until the worker ends a request, file loads for the panel included.
    return m_running != nullptr || m_pending != nullptr;
}

void PreviewController::Preview(const ToneTable& table, const MakeWaveSettings& settings) {
    // A one-shot preview ends any audition and the current playback first; renderStarted tells
    // whether the sound will be cut to kPreviewSeconds.
    if (m_audition) {
        m_audition = false;
        emit auditionChanged(false);
    }
    m_player.Stop();
    auto request = std::make_shared<Request>();
    request->table = table;
    request->settings = settings;
    request->play = PlayMode::Once;
    emit renderStarted(settings.duration > kPreviewSeconds);
    Submit(std::move(request));
}

void PreviewController::SetAudition(bool on, const ToneTable& table,
                                    const MakeWaveSettings& settings) {
    // A call that repeats the current state does nothing; turning off goes through Stop.
    if (on == m_audition) return;
    m_audition = on;
    emit auditionChanged(on);
    if (!on) {
        Stop();
        return;
    }
    // Kept for TableChanged to compare later edits against.
    m_auditionTable = table;
    m_auditionSettings = settings;
    auto request = std::make_shared<Request>();
    request->table = table;
    request->settings = settings;
    request->play = PlayMode::Loop;
    emit renderStarted(settings.duration > kPreviewSeconds);
    Submit(std::move(request));
}

void PreviewController::TableChanged(const ToneTable& table, const MakeWaveSettings& settings) {
    if (!m_audition) return;
    // An edit that leaves the table and the three sound settings equal starts no render; anything
    // else replaces the loop with a Switch render.
    if (m_auditionTable && *m_auditionTable == table && SameSound(m_auditionSettings, settings))
        return;
    m_auditionTable = table;
    m_auditionSettings = settings;
    auto request = std::make_shared<Request>();
    request->table = table;
    request->settings = settings;
    request->play = PlayMode::Switch;
    emit renderStarted(settings.duration > kPreviewSeconds);
    Submit(std::move(request));
}

bool PreviewController::PlayFile(const QString& path, QString& error) {
    if (m_audition) {
        m_audition = false;
        emit auditionChanged(false);
    }
    {
        // A preview still rendering would start playing over the file.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_running) m_running->cancel.store(true);
        m_pending.reset();
    }
    std::string why;
    // On failure error holds the player's reason and the panel is left as it was; on success the
    // file is also loaded into the panel.
    if (!m_player.Play(QFile::encodeName(path).toStdString(), why)) {
        error = QString::fromStdString(why);
        return false;
    }
    ShowFile(path);
    return true;
}

void PreviewController::ShowFile(const QString& path) {
    // File requests keep play None, so Stop leaves them running.
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::File;
    request->path = path;
    Submit(std::move(request));
}

void PreviewController::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only requests that would play are cancelled or dropped; a file load for the panel is
        // kept.
        if (m_running && m_running->play != PlayMode::None) m_running->cancel.store(true);
        if (m_pending && m_pending->play != PlayMode::None) m_pending.reset();
    }
    if (m_audition) {
        m_audition = false;
        emit auditionChanged(false);
    }
    m_player.Stop();
    // Called directly so that the status line shows Stopped without waiting for the next timer
    // tick.
    PollPlayer();
}

bool PreviewController::Replay(QString& error) {
    if (m_audition) {
        m_audition = false;
        emit auditionChanged(false);
    }
    std::string why;
    if (!m_player.Replay(why)) {
        error = QString::fromStdString(why);
        return false;
    }
    return true;
}

void PreviewController::PlayOrStop(const ToneTable& table, const MakeWaveSettings& settings) {
    // One toggle: anything playing or rendering is stopped; otherwise the last sound is replayed
    // when the player can, and a new preview is rendered only when there is nothing to replay or
    // the replay fails.
    if (m_player.IsPlaying() || IsRendering()) {
        Stop();
        return;
    }
    QString error;
    if (m_player.CanReplay() && Replay(error)) return;
    Preview(table, settings);
}

QStringList PreviewController::OutputDevices(QString& error) {
    std::string why;
    QStringList names;
    for (const std::string& name : m_player.OutputDevices(why))
        names << QString::fromStdString(name);
    // Always overwritten, so it is empty whenever the player gave no reason.
    error = QString::fromStdString(why);
    return names;
}

void PreviewController::SetOutputDevice(const QString& name) {
    m_player.SetOutputDevice(name.toStdString());
}

void PreviewController::WorkerLoop() {
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Quit wins even when a request is pending.
            m_wake.wait(lock, [this] { return m_quit || m_pending != nullptr; });
            if (m_quit) return;
            request = std::move(m_pending);
            // Published as m_running under the lock, so that Submit, Stop and the destructor can
            // cancel it.
            m_running = request;
        }
        if (request->kind == Request::Kind::Render) {
            RunRender(*request);
        } else {
            RunFile(*request);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running.reset();
    }
}

void PreviewController::RunRender(Request& request) {
    // Renders at most kPreviewSeconds into a shared buffer that the player can read while later
    // blocks are still being written. Playback starts from the progress callback once the samples
    // and the measured rate allow it; the finished sound is then measured, summarised and
    // published unless cancelled.
    const std::uint32_t full = SampleCountForDuration(request.settings.duration);
    const std::uint32_t count = std::min(
        full, SampleCountForDuration(std::min(request.settings.duration, kPreviewSeconds)));
    auto sound = std::make_shared<SoundBuffer>(count);
    auto result = std::make_shared<RenderedSound>();
    bool started = false;
    QPointer<PreviewController> self(this);
    int shownPermille = -1;

    const auto renderStart = std::chrono::steady_clock::now();
    const auto startPlaying = [&] {
        started = true;
        const std::string name = "Preview";
        std::string error;
        bool ok = true;
        if (request.play == PlayMode::Switch) {
            // When SwitchTo declines, a fresh looping playback starts instead.
            if (!m_player.SwitchTo(sound, name)) ok = m_player.PlaySound(sound, name, true, error);
        } else {
            ok = m_player.PlaySound(sound, name, request.play == PlayMode::Loop, error);
        }
        // Measured from the request's creation, so the time spent waiting in the queue is
        // included.
        result->firstSoundMs = std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - request.requested)
                                   .count();
        if (!ok) {
            const QString message =
                tr("Cannot play the preview: %1").arg(QString::fromStdString(error));
            // Queued, so that renderFailed is emitted on this object's thread and not on the
            // worker.
            QMetaObject::invokeMethod(
                this, [this, message] { emit renderFailed(message); }, Qt::QueuedConnection);
        }
    };
    const auto mayStart = [&] {
        // Playback starts at most once per request, and never for play None or a cancelled
        // request; Switch asks only that the render outpace playback.
        if (started || request.play == PlayMode::None || request.cancel.load()) return false;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - renderStart).count();
        return request.play == PlayMode::Switch
                   ? CanSwitch(sound->ReadyCount(), count, elapsed)
                   : CanPlayThrough(sound->ReadyCount(), count, elapsed);
    };

    MakeWaveProgress progress;
    progress.cancel = &request.cancel;
    progress.report = [&](double fraction) {
        if (m_blockHook) m_blockHook();
        if (mayStart()) startPlaying();
        const int permille = static_cast<int>(fraction * 1000);
        // Progress goes out in steps of 20 per mille: reports of 31 and then 39 fall in the same
        // step, so only the first is sent.
        if (permille / 20 != shownPermille / 20) {
            shownPermille = permille;
            QMetaObject::invokeMethod(
                this, [this, permille] { emit renderProgress(permille); }, Qt::QueuedConnection);
        }
    };
    const MemoryRenderResult rendered =
        RenderToneTableInto(request.table, request.settings, sound->MutableSamples(), count,
                            &sound->ReadyCounter(), progress);
    // A cancelled render publishes nothing; a failed one sends its message but no result.
    if (rendered.status == MakeWaveResult::Status::Cancelled) return;
    if (rendered.status == MakeWaveResult::Status::Failed) {
        const QString message = QString::fromStdString(rendered.message);
        QMetaObject::invokeMethod(
            this, [this, message] { emit renderFailed(message); }, Qt::QueuedConnection);
        return;
    }
    if (mayStart()) startPlaying();  // a sound too short for the rate to be measured
    result->sound = sound;
    result->name = tr("Preview");
    result->truncated = count < full;
    result->fullSeconds = request.settings.duration;
    result->levels = MeasureLevels(sound->Samples(), sound->Length());
    if (result->levels.IsSilent()) {
        result->silenceReason =
            QString::fromStdString(ExplainSilence(request.table, request.settings.volumeAdjust));
    }
    for (const SourceWarning& w : rendered.warnings)
        result->warnings << QString::fromStdString(DescribeSourceWarning(w));
    for (const SourceWarning& w : rendered.formatWarnings)
        result->warnings << QString::fromStdString(DescribeFormatWarning(w));
    // Aliasing shared_ptr: it shares ownership of the whole buffer while pointing at its vector,
    // so the summary keeps the samples alive.
    auto samples = std::shared_ptr<const std::vector<std::int16_t>>(sound, &sound->Vector());
    result->summary = std::make_shared<const WaveformSummary>(samples);
    // Checked again before the spectrum, so an overtaken request stops before that computation.
    if (request.cancel.load()) return;
    result->spectrum = std::make_shared<const MagnitudeSpectrum>(
        MagnitudeSpectrum::Compute(sound->Samples(), sound->Length(), kSampleRate));
    Publish(std::move(result), request.generation);
}

void PreviewController::RunFile(Request& request) {
    // Reads the data in blocks of kMaxWaveReadBytes; a file that cannot be opened gives no result,
    // and a read error ends the samples where they stopped.
    auto result = std::make_shared<RenderedSound>();
    CRiffWaveFile file;
    const std::string path = QFile::encodeName(request.path).toStdString();
    if (!Succeeded(file.OpenWave(path.c_str(), nullptr, kWaveModeRead))) return;
    std::vector<std::int16_t> samples;
    std::vector<std::uint8_t> block(kMaxWaveReadBytes);
    for (;;) {
        if (request.cancel.load()) return;
        std::uint32_t got = 0;
        if (!Succeeded(file.ReadDataBytes(block.data(), &got)) || got == 0) break;
        // Joins byte pairs little-endian into signed 16-bit samples: 0x34 and 0x12 give 0x1234,
        // 0xFF and 0xFF give -1. A block's odd last byte is dropped.
        for (std::uint32_t i = 0; i + 1 < got; i += 2) {
            samples.push_back(static_cast<std::int16_t>(
                static_cast<std::uint16_t>(block[i] | (block[i + 1] << 8))));
        }
    }
    auto sound = std::make_shared<SoundBuffer>(std::move(samples));
    result->sound = sound;
    result->name = QFileInfo(request.path).fileName();
    result->fromFile = true;
    result->fullSeconds = sound->Length() / static_cast<double>(kSampleRate);
    result->levels = MeasureLevels(sound->Samples(), sound->Length());
    auto shared = std::shared_ptr<const std::vector<std::int16_t>>(sound, &sound->Vector());
    result->summary = std::make_shared<const WaveformSummary>(shared);
    if (request.cancel.load()) return;
    result->spectrum = std::make_shared<const MagnitudeSpectrum>(
        MagnitudeSpectrum::Compute(sound->Samples(), sound->Length(), kSampleRate));
    Publish(std::move(result), request.generation);
}

void PreviewController::Publish(std::shared_ptr<RenderedSound> result, std::uint64_t generation) {
    std::shared_ptr<const RenderedSound> done = std::move(result);
    // The generation is checked on the window thread when the call is delivered, so a result
    // overtaken even after its render ended is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, done, generation] {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (generation != m_generation) return;  // a newer request overtook it
            }
            emit rendered(done);
        },
        Qt::QueuedConnection);
}

void PreviewController::PollPlayer() {
    const PlaybackState state = m_player.State();
    // Idle ticks emit nothing; the tick after playback ends emits once more, with Stopped and
    // position -1.
    if (!state.playing && !m_wasPlaying) return;
    m_wasPlaying = state.playing;
    emit playbackChanged(PlaybackText(state), state.playing ? state.position : -1.0);
}

bool PreviewController::CanPlayThrough(std::uint32_t ready, std::uint32_t count,
                                       double elapsedSeconds) {
    // A render that is already complete can always play.
    if (ready >= count) return true;
    if (ready < kLeadSamples || elapsedSeconds <= 0) return false;
    // Playing from now on at kSampleRate while rendering on at `rate`, the render is ahead by
    // ready + (rate - kSampleRate) * t at time t. With a rate at least that of playback the
    // lead never shrinks; otherwise it is smallest when the render ends, at
    // t = (count - ready) / rate, and must still be kLeadSamples there.
    const double rate = kRateMargin * ready / elapsedSeconds;
    if (rate >= kSampleRate) return true;
    const double renderLeft = (count - ready) / rate;
    const double played = renderLeft * kSampleRate;
    return count >= played + kLeadSamples;
}

bool PreviewController::CanSwitch(std::uint32_t ready, std::uint32_t count, double elapsedSeconds) {
    // Unlike CanPlayThrough, a partial sound needs a margin-adjusted rate of at least kSampleRate;
    // a slower render waits until every sample is ready.
    if (ready >= count) return true;
    if (ready < kLeadSamples || elapsedSeconds <= 0) return false;
    return kRateMargin * ready / elapsedSeconds >= kSampleRate;
}

QString PreviewController::MinutesSeconds(std::uint64_t samples) {
    // Whole seconds, truncated, with the seconds padded to two digits: 125 seconds of samples
    // gives "2:05".
    const std::uint64_t seconds = samples / kSampleRate;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString PreviewController::PlaybackText(const PlaybackState& state) {
    if (!state.playing) return tr("Stopped");
    const QString name = QString::fromStdString(state.name);
    const QString where =
        tr("%1 of %2").arg(MinutesSeconds(state.position), MinutesSeconds(state.length));
    // For example "Playing Preview, 0:03 of 0:10"; a looping sound reads "Auditioning" with
    // "(loop)".
    return state.looping ? tr("Auditioning %1 (loop), %2").arg(name, where)
                         : tr("Playing %1, %2").arg(name, where);
}

QString PreviewController::ResultText(const RenderedSound& sound) {
    const QLocale locale;
    QString text;
    // Silence replaces the peak and clamp text; the preview note is added whenever the sound was
    // cut, giving the full length in up to six significant digits.
    if (sound.levels.IsSilent()) {
        text = sound.silenceReason.isEmpty() ? tr("Silence: every sample is 0")
                                             : tr("Silence: %1").arg(sound.silenceReason);
    } else {
        text = tr("Peak %1 dBFS").arg(QString::fromStdString(FormatDbfs(sound.levels.PeakDbfs())));
        if (sound.levels.clampedCount == 0) {
            text += tr(", no sample clamped");
        } else {
            text += tr(", %1 of %2 samples clamped at 32767 or -32768")
                        .arg(locale.toString(static_cast<qulonglong>(sound.levels.clampedCount)),
                             locale.toString(static_cast<qulonglong>(sound.levels.sampleCount)));
        }
    }
    if (sound.truncated) {
        text += tr(" (preview of the first %1 s of %2 s)")
                    .arg(kPreviewSeconds)
                    .arg(locale.toString(sound.fullSeconds, 'g', 6));
    }
    return text;
}
