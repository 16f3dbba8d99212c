// SoundPanel: what the window shows below the table to hear and see the sound: the transport
// (Preview, Play/Stop, Replay, Stop, live audition), the forecast of the largest sum, and the
// waveform and spectrum of the last rendered sound. It owns the PreviewController and its
// actions, which the window also puts in its menus; the window tells it about accepted edits
// and the selected row, and shows its status texts.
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

class SoundPanel : public QWidget {
    Q_OBJECT

public:
    /// Fills the table and the checked settings; false when a field does not pass its check
    /// (the source tells the user), so nothing is rendered.
    using TableSource =
        std::function<bool(brimsol::ToneTable& table, brimsol::MakeWaveSettings& settings)>;

    explicit SoundPanel(QWidget* parent = nullptr);

    void SetTableSource(TableSource source) { m_source = std::move(source); }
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

    /// After an accepted edit of a cell or a field: updates the forecast and, while
    /// auditioning, renders the new table.
    void TableEdited();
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
    TableSource m_source;
    bool m_forecastOver = false;
};
