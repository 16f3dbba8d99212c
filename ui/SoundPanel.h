// SoundPanel: what the window shows below the table to hear and see the sound: the transport
// (Preview, Play/Stop, Replay, Stop, live audition), the forecast of the largest sum, and the
// waveform and spectrum of the last rendered sound. It owns the PreviewController and its
// actions, which the window also puts in its menus. The window pushes it a snapshot of what
// to render after every accepted change (the table with its names resolved, the settings, the
// current row); the panel never asks the window for anything.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "PreviewController.h"

class QAction;
class QCheckBox;
class QLabel;
class QSplitter;
class SpectrumView;
class WaveformView;

/// What the panel renders and marks: pushed down by the window, never fetched.
struct SoundSnapshot {
    brimsol::ToneTable table;  // every wave file name resolved
    brimsol::MakeWaveSettings settings;
    int currentRow = 0;  // the table row whose partials are marked; 0 marks nothing
    /// Why nothing can be rendered now (a field that does not pass its check); empty when
    /// the table and the settings can be rendered.
    QString problem;
};

class SoundPanel : public QWidget {
    Q_OBJECT

public:
    explicit SoundPanel(QWidget* parent = nullptr);

    /// The table and settings after an accepted change: updates the marks, the forecast and,
    /// while auditioning, renders the new table. A snapshot with a problem keeps the last
    /// marks and forecast, and Preview, Play and Live Audition say the problem instead.
    void SetSnapshot(SoundSnapshot snapshot);
    /// The current row of the last snapshot moved to table row `row`: only the spectrum's
    /// marks follow it; the sound, the forecast and an audition stay as they are.
    void SetCurrentRow(int row);
    PreviewController* Controller() const { return m_controller; }
    WaveformView* Waveform() const { return m_waveform; }
    SpectrumView* Spectrum() const { return m_spectrum; }

    QAction* PreviewAction() const { return m_preview; }    // F5
    QAction* PlayStopAction() const { return m_playStop; }  // Space
    QAction* StopAction() const { return m_stop; }          // F6
    QAction* ReplayAction() const { return m_replay; }
    QAction* AuditionAction() const { return m_audition; }  // checkable
    /// Lists SDL's output devices and plays through the one chosen.
    QAction* OutputDeviceAction() const { return m_outputDevice; }

    /// Marks the partial frequencies of `row` of the table in the spectrum (none for row 0).
    void SelectRow(const brimsol::ToneTable& table, int row, std::int32_t harmonicN);
    /// Shows the forecast of the largest sum, red above full scale.
    void ShowForecast(double sum);
    QString ForecastText() const;
    bool ForecastExceedsFullScale() const { return m_forecastOver; }

signals:
    /// A message for the status line: render results, failures, progress.
    void statusText(const QString& text);
    /// The levels of a written file that is now shown, for the status line below its result.
    void fileAnalysed(const QString& text);
    /// The player's state for the status line ("Playing NAME, 0:03 of 0:10").
    void playbackText(const QString& text);
    /// The user chose the output device `name` (empty: the system's default).
    void outputDeviceChosen(const QString& name);

private:
    void OnPreview();
    void OnPlayStop();
    void OnReplay();
    void OnAuditionToggled(bool on);
    void OnRendered(std::shared_ptr<const RenderedSound> sound);
    void ChooseOutputDevice();
    /// The snapshot's table and settings; false (and the problem said) when it has one.
    bool TakeTable(brimsol::ToneTable& table, brimsol::MakeWaveSettings& settings);

    PreviewController* m_controller = nullptr;
    WaveformView* m_waveform = nullptr;
    SpectrumView* m_spectrum = nullptr;
    QLabel* m_forecast = nullptr;
    QSplitter* m_plots = nullptr;
    QAction* m_preview = nullptr;
    QAction* m_playStop = nullptr;
    QAction* m_stop = nullptr;
    QAction* m_replay = nullptr;
    QAction* m_audition = nullptr;
    QAction* m_outputDevice = nullptr;
    SoundSnapshot m_snapshot;
    bool m_forecastOver = false;
};
