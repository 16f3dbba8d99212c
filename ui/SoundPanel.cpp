/*
 * The panel behind the transport actions, the waveform and spectrum views and the clipping
 * forecast. Its owner hands it a SoundSnapshot of the table and settings. Each action copies the
 * table from that snapshot before calling the PreviewController, or shows the snapshot's problem
 * and stops. The controller's signals come back as view updates and as statusText, playbackText
 * and fileAnalysed for the window. A new snapshot also refreshes the current row's partial marks,
 * the forecast and a running audition.
 */
#include "SoundPanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "SpectrumView.h"
#include "WaveformView.h"
#include "analysis/SoundForecast.h"
#include "job/RowParameters.h"
#include "render/MixBuffer.h"

using namespace brimsol;

SoundPanel::SoundPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("soundPanel");
    // A child of the panel, so the controller, whose destructor waits for its worker, ends with
    // the panel.
    m_controller = new PreviewController(this);

    m_preview = new QAction(tr("&Preview"), this);
    m_preview->setObjectName("previewAction");
    m_preview->setShortcut(Qt::Key_F5);
    m_preview->setToolTip(
        tr("Render the table (at most its first 10 s) and play it; no file is written (F5)"));
    m_playStop = new QAction(tr("Play/S&top"), this);
    m_playStop->setObjectName("playStopAction");
    m_playStop->setShortcut(Qt::Key_Space);
    m_stop = new QAction(tr("&Stop"), this);
    m_stop->setObjectName("stopAction");
    m_stop->setShortcut(Qt::Key_F6);
    m_replay = new QAction(tr("&Replay"), this);
    m_replay->setObjectName("replayAction");
    m_audition = new QAction(tr("Live &Audition"), this);
    m_audition->setObjectName("auditionAction");
    m_audition->setCheckable(true);
    m_audition->setToolTip(tr("Loop the preview and hear every accepted edit at once"));
    // The shortcuts work anywhere in the window; a cell editor keeps Space for itself.
    for (QAction* a : {m_preview, m_playStop, m_stop, m_replay, m_audition})
        a->setShortcutContext(Qt::WindowShortcut);
    addActions({m_preview, m_playStop, m_stop, m_replay, m_audition});
    m_outputDevice = new QAction(tr("Output &Device..."), this);
    m_outputDevice->setObjectName("outputDeviceAction");
    connect(m_outputDevice, &QAction::triggered, this, &SoundPanel::ChooseOutputDevice);

    auto* transport = new QHBoxLayout;
    transport->setContentsMargins(0, 0, 0, 0);
    // Play/Stop gets no button and is reached by Space only.
    for (QAction* a : {m_preview, m_replay, m_stop, m_audition}) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFocusPolicy(Qt::NoFocus);  // reached by their shortcuts and the mouse
        transport->addWidget(button);
    }
    transport->addStretch(1);
    m_forecast = new QLabel(this);
    m_forecast->setObjectName("forecast");
    transport->addWidget(m_forecast);

    m_waveform = new WaveformView(this);
    m_spectrum = new SpectrumView(this);
    m_plots = new QSplitter(Qt::Horizontal, this);
    m_plots->addWidget(m_waveform);
    m_plots->addWidget(m_spectrum);
    m_plots->setStretchFactor(0, 3);
    m_plots->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(transport);
    layout->addWidget(m_plots, 1);

    connect(m_preview, &QAction::triggered, this, &SoundPanel::OnPreview);
    connect(m_playStop, &QAction::triggered, this, &SoundPanel::OnPlayStop);
    connect(m_stop, &QAction::triggered, m_controller, &PreviewController::Stop);
    connect(m_replay, &QAction::triggered, this, &SoundPanel::OnReplay);
    connect(m_audition, &QAction::toggled, this, &SoundPanel::OnAuditionToggled);
    // The blocker stops setChecked from entering OnAuditionToggled, so the controller's report of
    // its state is not sent back to it as a request.
    connect(m_controller, &PreviewController::auditionChanged, this, [this](bool on) {
        const QSignalBlocker block(m_audition);
        m_audition->setChecked(on);
    });
    connect(m_controller, &PreviewController::rendered, this, &SoundPanel::OnRendered);
    connect(m_controller, &PreviewController::renderFailed, this, &SoundPanel::statusText);
    connect(m_controller, &PreviewController::renderStarted, this, [this](bool truncated) {
        emit statusText(truncated ? tr("Rendering the first 10 s for the preview...")
                                  : tr("Rendering the preview..."));
    });
    // Only reports below 1000 per mille are shown; for example, 567 shows as 56%.
    connect(m_controller, &PreviewController::renderProgress, this, [this](int permille) {
        if (permille < 1000) emit statusText(tr("Rendering the preview: %1%").arg(permille / 10));
    });
    connect(m_controller, &PreviewController::playbackChanged, this,
            [this](const QString& text, double position) {
                m_waveform->SetPlayPosition(position);
                emit playbackText(text);
            });
    // A zero forecast fills the label before any snapshot arrives.
    ShowForecast(0);
}

bool SoundPanel::TakeTable(ToneTable& table, MakeWaveSettings& settings) {
    // A snapshot with a problem text holds no usable table; the problem is shown and the caller
    // does nothing.
    if (!m_snapshot.problem.isEmpty()) {
        emit statusText(m_snapshot.problem);
        return false;
    }
    table = m_snapshot.table;
    settings = m_snapshot.settings;
    return true;
}

void SoundPanel::OnPreview() {
    ToneTable table;
    MakeWaveSettings settings;
    if (TakeTable(table, settings)) m_controller->Preview(table, settings);
}

void SoundPanel::OnPlayStop() {
    ToneTable table;
    MakeWaveSettings settings;
    // Stopping is checked before TakeTable, so a running sound stops even while the snapshot has a
    // problem.
    if (m_controller->Player().IsPlaying() || m_controller->IsRendering()) {
        m_controller->Stop();
        return;
    }
    if (TakeTable(table, settings)) m_controller->PlayOrStop(table, settings);
}

void SoundPanel::OnReplay() {
    QString error;
    if (!m_controller->Replay(error)) emit statusText(tr("Nothing to replay: %1").arg(error));
}

void SoundPanel::OnAuditionToggled(bool on) {
    ToneTable table;
    MakeWaveSettings settings;
    // Turning audition on needs a table; without one the check is undone with signals blocked, so
    // this slot is not entered again. Turning it off passes a default-constructed table and
    // settings.
    if (on && !TakeTable(table, settings)) {
        const QSignalBlocker block(m_audition);
        m_audition->setChecked(false);
        return;
    }
    m_controller->SetAudition(on, table, settings);
}

void SoundPanel::SetSnapshot(SoundSnapshot snapshot) {
    m_snapshot = std::move(snapshot);
    // A snapshot with a problem is still stored, so the next action reports it, while the views,
    // forecast and audition keep the last good table.
    if (!m_snapshot.problem.isEmpty()) return;
    SelectRow(m_snapshot.table, m_snapshot.currentRow, m_snapshot.settings.harmonicN);
    ShowForecast(ForecastPeakSum(m_snapshot.table, m_snapshot.settings.volumeAdjust));
    m_controller->TableChanged(m_snapshot.table, m_snapshot.settings);
}

void SoundPanel::SetCurrentRow(int row) {
    // A repeated row changes nothing; otherwise the spectrum marks follow the new row when the
    // snapshot has no problem.
    if (row == m_snapshot.currentRow) return;
    m_snapshot.currentRow = row;
    if (m_snapshot.problem.isEmpty())
        SelectRow(m_snapshot.table, row, m_snapshot.settings.harmonicN);
}

void SoundPanel::SelectRow(const ToneTable& table, int row, std::int32_t harmonicN) {
    std::vector<double> marks;
    // Rows below 1 or past the end give no marks, which clears those on the spectrum.
    if (row >= 1 && row < table.RowCount()) {
        double f[kHarmonicCount], a[kHarmonicCount], p[kHarmonicCount];
        FillRowParameters(table, row, harmonicN, f, a, p);
        for (int k = 0; k < kHarmonicCount; ++k) {
            if (a[k] > 0) marks.push_back(f[k]);  // only the partials that sound
        }
    }
    m_spectrum->SetMarkedFrequencies(std::move(marks));
}

void SoundPanel::ShowForecast(double sum) {
    // Over means strictly above full scale; a sum equal to kFullScale counts as unable to clip, as
    // the tooltip's "at or below" says.
    m_forecastOver = sum > kFullScale;
    const QLocale locale;
    m_forecast->setText(tr("Largest possible sum: %1 of 32767").arg(locale.toString(sum, 'f', 0)));
    QPalette pal = m_forecast->palette();
    // Red when over; otherwise the panel's own text colour, which also replaces a red left by an
    // earlier forecast.
    pal.setColor(QPalette::WindowText,
                 m_forecastOver ? QColor(200, 0, 0) : palette().color(QPalette::WindowText));
    m_forecast->setPalette(pal);
    m_forecast->setToolTip(m_forecastOver ? tr("Over full scale: the mix can clip")
                                          : tr("At or below full scale: the mix cannot clip"));
}

QString SoundPanel::ForecastText() const {
    return m_forecast->text();
}

void SoundPanel::OnRendered(std::shared_ptr<const RenderedSound> sound) {
    m_waveform->SetSummary(sound->summary);
    m_spectrum->SetSpectrum(sound->spectrum);
    QString text = PreviewController::ResultText(*sound);
    if (!sound->warnings.isEmpty()) text += " - " + sound->warnings.join("; ");
    // A read file's result goes out as fileAnalysed, prefixed by its name, rather than as the
    // status of a render.
    if (sound->fromFile) {
        emit fileAnalysed(tr("%1: %2").arg(sound->name, text));
    } else {
        emit statusText(text);
    }
}

void SoundPanel::ChooseOutputDevice() {
    QString error;
    QStringList devices = m_controller->OutputDevices(error);
    // An empty list with no error means SDL listed no device; either way nothing is offered.
    if (devices.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Brimsol"),
                             error.isEmpty()
                                 ? tr("SDL names no output device; the system's default is used.")
                                 : tr("Cannot list the output devices: %1").arg(error));
        return;
    }
    const QString defaultName = tr("(the system's default)");
    devices.prepend(defaultName);
    bool ok = false;
    const QString current = QString::fromStdString(m_controller->Player().OutputDevice());
    // The default entry is index 0; when the current device is empty or no longer listed, indexOf
    // gives -1 and the dialog starts at that entry.
    const int at = std::max<int>(0, static_cast<int>(devices.indexOf(current)));
    const QString chosen = QInputDialog::getItem(this, tr("Output Device"), tr("Play through:"),
                                                 devices, at, false, &ok);
    if (!ok) return;
    // Choosing the default entry passes an empty name, which SetOutputDevice takes as the system's
    // default.
    const QString name = chosen == defaultName ? QString() : chosen;
    m_controller->SetOutputDevice(name);
    // Emitted even when the same device is chosen again.
    emit outputDeviceChosen(name);
}
