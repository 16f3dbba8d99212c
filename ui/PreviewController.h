// PreviewController: hearing the table without writing a file. Preview renders the table (or
// its first 10 s) on a worker thread into memory and starts playing it as soon as the render,
// at the rate measured so far, stays ahead of the playback to the end; live audition loops the
// preview and, after each change of the table or the settings, renders the new table and
// crossfades into it at the same time position by the same rule, abandoning a render that a
// newer change overtakes. It also plays written files, stops, replays, and analyses what was
// rendered (levels, clamped samples, waveform summary, spectrum) for the views and the status line.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "analysis/LevelReport.h"
#include "analysis/MagnitudeSpectrum.h"
#include "analysis/WaveformSummary.h"
#include "audio/WavePlayer.h"
#include "job/JobTypes.h"
#include "table/ToneTable.h"

class QTimer;

/// What one render or one read file gave, for the views and the status line.
struct RenderedSound {
    std::shared_ptr<const brimsol::SoundBuffer> sound;
    std::shared_ptr<const brimsol::WaveformSummary> summary;
    std::shared_ptr<const brimsol::MagnitudeSpectrum> spectrum;
    brimsol::LevelReport levels;
    QString name;              // "Preview" or the file's name
    bool fromFile = false;     // read from a written file rather than rendered
    bool truncated = false;    // only the first kPreviewSeconds of a longer sound
    double fullSeconds = 0;    // the table's duration
    QString silenceReason;     // why the table renders silence, when it does
    QStringList warnings;      // sources that gave no samples or are not 16-bit PCM
    double firstSoundMs = -1;  // request to first block handed to the player, if it played
};

class PreviewController : public QObject {
    Q_OBJECT

public:
    /// The longest preview: a longer table is previewed by its start.
    static constexpr double kPreviewSeconds = 10.0;

    explicit PreviewController(QObject* parent = nullptr);
    /// Abandons a running render and waits for the worker; stops playback.
    ~PreviewController() override;

    /// Renders `table` with `settings` into memory and plays it once, from its first block.
    void Preview(const brimsol::ToneTable& table, const brimsol::MakeWaveSettings& settings);
    /// Turns live audition on (looping a preview of `table`) or off (stopping it).
    void SetAudition(bool on, const brimsol::ToneTable& table,
                     const brimsol::MakeWaveSettings& settings);
    bool IsAuditioning() const { return m_audition; }
    /// After an accepted edit: while auditioning, renders the new table and switches to it;
    /// a table and settings equal to those last rendered for the audition (a move of the
    /// cursor) render nothing.
    void TableChanged(const brimsol::ToneTable& table, const brimsol::MakeWaveSettings& settings);
    /// Plays a written wave file and shows it in the views; false with `error` when it
    /// cannot be played.
    bool PlayFile(const QString& path, QString& error);
    /// Reads a written wave file on the worker and shows it in the views, without playing it.
    void ShowFile(const QString& path);
    /// Stops playback, audition and any render of a preview.
    void Stop();
    /// Plays the last sound again, once (ending an audition); false with `error` when there is
    /// none.
    bool Replay(QString& error);
    /// Stops when playing, else replays the last sound, else previews `table`.
    void PlayOrStop(const brimsol::ToneTable& table, const brimsol::MakeWaveSettings& settings);
    bool IsRendering() const;

    brimsol::WavePlayer& Player() { return m_player; }
    /// The output devices SDL offers, and the one to use (empty: the system's default).
    QStringList OutputDevices(QString& error);
    void SetOutputDevice(const QString& name);

    /// "Playing NAME, 0:03 of 0:10", "Auditioning NAME, ...", or "Stopped".
    static QString PlaybackText(const brimsol::PlaybackState& state);
    /// The status line after a render: peak, clamped count, silence, preview length.
    static QString ResultText(const RenderedSound& sound);
    /// "m:ss" of a sample count at 96 kHz.
    static QString MinutesSeconds(std::uint64_t samples);

    /// True when a sound of `count` samples, of which `ready` are rendered after
    /// `elapsedSeconds` of rendering, can be played from its start now without the player
    /// catching up with the renderer: at kRateMargin of the rate measured so far, the render
    /// stays kLeadSamples ahead of the playback until it is done. A sound fully rendered
    /// always can.
    static bool CanPlayThrough(std::uint32_t ready, std::uint32_t count, double elapsedSeconds);
    /// True when a new sound may be switched to at any time position: fully rendered, or
    /// rendering (at kRateMargin of its measured rate) at least as fast as it plays and
    /// kLeadSamples ahead, so that the player, entering it anywhere behind the render, is
    /// never caught up.
    static bool CanSwitch(std::uint32_t ready, std::uint32_t count, double elapsedSeconds);
    /// The part of the measured render rate that is counted on (a busy machine slows down).
    static constexpr double kRateMargin = 0.75;
    /// How far the render stays ahead: two device buffers, as the device takes one at a time.
    static constexpr std::uint32_t kLeadSamples = 2 * 4096;

    /// For tests: called on the worker after every rendered block of a preview, to imitate a
    /// slow machine. Set it while nothing renders.
    void SetBlockHook(std::function<void()> hook) { m_blockHook = std::move(hook); }

signals:
    void renderStarted(bool truncated);
    void renderProgress(int permille);
    /// The analysis of a finished render or a read file, on the thread of the controller.
    void rendered(std::shared_ptr<const RenderedSound> sound);
    void renderFailed(const QString& message);
    /// The player's state as status text, every 100 ms while playing and once when it ends.
    void playbackChanged(const QString& text, double position);
    void auditionChanged(bool on);

private:
    enum class PlayMode { None, Once, Loop, Switch };
    struct Request;

    void Submit(std::shared_ptr<Request> request);
    void WorkerLoop();
    void RunRender(Request& request);
    void RunFile(Request& request);
    void Publish(std::shared_ptr<RenderedSound> result, std::uint64_t generation);
    void PollPlayer();

    brimsol::WavePlayer m_player;
    bool m_audition = false;
    // What the audition plays or renders, so that an unchanged snapshot renders nothing.
    std::optional<brimsol::ToneTable> m_auditionTable;
    brimsol::MakeWaveSettings m_auditionSettings;
    std::function<void()> m_blockHook;
    QTimer* m_poll = nullptr;
    bool m_wasPlaying = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<Request> m_pending;
    std::shared_ptr<Request> m_running;
    std::uint64_t m_generation = 0;
    bool m_quit = false;
    std::thread m_worker;
};

Q_DECLARE_METATYPE(std::shared_ptr<const RenderedSound>)
