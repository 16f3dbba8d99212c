// RenderRunner: runs one rendering job at a time on a worker thread, with its progress and a
// Cancel button in the owner's status bar, and reports the job's result on the thread that
// started it. Nothing is modal: the window stays fully usable while the job renders its own
// copy of the table; only a click on Cancel (never Escape, which closes menus and editors)
// stops it.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "job/JobTypes.h"
#include "table/ToneTable.h"

class QLabel;
class QProgressBar;
class QThread;
class QTimer;
class QWidget;

class RenderRunner : public QObject {
    Q_OBJECT

public:
    /// A job: runs on the worker thread, reports through `progress` and honours its cancel
    /// flag. It must not touch any widget.
    using Job = std::function<brimsol::MakeWaveResult(const brimsol::MakeWaveProgress& progress)>;

    /// `owner` parents the runner and the progress (a widget with the object name "progress"
    /// holding a label, a bar and a Cancel button), which sits in the owner's status bar when
    /// the owner is a main window.
    explicit RenderRunner(QWidget* owner);
    /// Cancels a run still going and waits until its thread has ended; `finished` is then not
    /// emitted.
    ~RenderRunner() override;

    /// Starts `job`, showing `label` beside its progress (`caption` is the progress's tooltip).
    /// False, and nothing started, while another run is going.
    bool Start(Job job, const QString& caption, const QString& label);
    /// Starts the Make Wave File job over a copy of `table`, whose relative wave file names
    /// resolve against `tableFolder` (empty: the current folder).
    bool StartMakeWaveFile(const brimsol::ToneTable& table,
                           const brimsol::MakeWaveSettings& settings, const std::string& outputPath,
                           const QString& caption, const QString& label,
                           const std::string& tableFolder = {});

    /// True from Start until just before `finished` is emitted.
    bool IsRunning() const { return m_worker != nullptr; }
    /// Asks the running job to stop at its next block; it then finishes as Cancelled (or as
    /// whatever it had already reached). Does nothing when no job runs.
    void Cancel();

signals:
    /// The run has ended and its progress is gone; `result` is the job's own.
    void finished(const brimsol::MakeWaveResult& result);

private:
    void OnThreadFinished();

    QWidget* m_owner = nullptr;
    QThread* m_worker = nullptr;
    QPointer<QWidget> m_progress;
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QTimer* m_progressTimer = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_progressPermille{0};
    std::shared_ptr<brimsol::MakeWaveResult> m_result;
};

Q_DECLARE_METATYPE(brimsol::MakeWaveResult)
