/*
 * Runs one job on a QThread created for each Start, with a progress widget in the owner's status
 * bar. The worker writes progress into an atomic per mille count, which a 50 ms timer copies to
 * the bar on the GUI thread, and reads the atomic cancel flag. The thread's finished signal brings
 * OnThreadFinished to the GUI thread, which removes the widget, joins and deletes the thread, and
 * emits the job's stored result.
 */
#include "RenderRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "job/MakeWaveJob.h"

namespace {

constexpr int kProgressSteps = 1000;     // the progress bar counts per mille
constexpr int kProgressIntervalMs = 50;  // how often the bar follows the job

}  // namespace

RenderRunner::RenderRunner(QWidget* owner) : QObject(owner), m_owner(owner) {
    qRegisterMetaType<brimsol::MakeWaveResult>();
}

RenderRunner::~RenderRunner() {
    if (m_worker != nullptr) {
        m_cancel = true;
        // Disconnecting first keeps OnThreadFinished from running on a runner that is being
        // destroyed.
        disconnect(m_worker, nullptr, this, nullptr);
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
}

bool RenderRunner::Start(Job job, const QString& caption, const QString& label) {
    if (m_worker != nullptr) return false;
    m_cancel = false;
    m_progressPermille = 0;
    // A fresh result for each run; the worker captures its own reference to it below.
    m_result = std::make_shared<brimsol::MakeWaveResult>();

    m_progress = new QWidget(m_owner);
    m_progress->setObjectName("progress");
    m_progress->setAccessibleName(caption);
    auto* layout = new QHBoxLayout(m_progress);
    layout->setContentsMargins(0, 0, 0, 0);
    m_progressLabel = new QLabel(label, m_progress);
    m_progressBar = new QProgressBar(m_progress);
    m_progressBar->setRange(0, kProgressSteps);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(true);
    m_progressBar->setFormat(QStringLiteral("%p%"));
    auto* cancel = new QPushButton(tr("Cancel"), m_progress);
    cancel->setObjectName("cancelRender");
    cancel->setToolTip(tr("Stop writing the wave file; nothing is written"));
    layout->addWidget(m_progressLabel);
    layout->addWidget(m_progressBar);
    layout->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &RenderRunner::Cancel);
    // Only a main window has a status bar to hold the progress; for any other owner the widget
    // stays a plain child of the owner.
    if (auto* window = qobject_cast<QMainWindow*>(m_owner)) {
        window->statusBar()->addPermanentWidget(m_progress);
    }
    m_progress->show();

    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        // m_progress is a QPointer, so this skips the update once the widget is gone.
        if (m_progress != nullptr) m_progressBar->setValue(m_progressPermille.load());
    });
    m_progressTimer->start(kProgressIntervalMs);

    // The result is read only after the thread has ended.
    m_worker = QThread::create([this, job = std::move(job), result = m_result] {
        brimsol::MakeWaveProgress progress;
        progress.report = [this](double fraction) {
            // Example: a fraction of 0.4567 becomes 456 per mille.
            m_progressPermille = static_cast<int>(fraction * kProgressSteps);
        };
        // The job reads the runner's own flag, so Cancel on the GUI thread reaches it without a
        // signal.
        progress.cancel = &m_cancel;
        *result = job(progress);
    });
    connect(m_worker, &QThread::finished, this, &RenderRunner::OnThreadFinished);
    m_worker->start();
    return true;
}

bool RenderRunner::StartMakeWaveFile(const brimsol::ToneTable& table,
                                     const brimsol::MakeWaveSettings& settings,
                                     const std::string& outputPath, const QString& caption,
                                     const QString& label, const std::string& tableFolder) {
    return Start(
        [table, settings, outputPath, tableFolder](const brimsol::MakeWaveProgress& progress) {
            return brimsol::MakeWaveFile(table, settings, outputPath, progress, tableFolder);
        },
        caption, label);
}

void RenderRunner::Cancel() {
    if (m_worker == nullptr) return;
    m_cancel = true;
    if (m_progress != nullptr) m_progressLabel->setText(tr("Cancelling ..."));
}

void RenderRunner::OnThreadFinished() {
    m_progressTimer->stop();
    m_progressTimer->deleteLater();
    m_progressTimer = nullptr;
    if (m_progress != nullptr) {
        if (auto* window = qobject_cast<QMainWindow*>(m_owner))
            window->statusBar()->removeWidget(m_progress);
        m_progress->hide();
        m_progress->deleteLater();
    }
    m_progress = nullptr;
    m_progressLabel = nullptr;
    m_progressBar = nullptr;
    // QThread::finished is emitted from the thread before it has fully ended, so it is joined
    // before being deleted.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;

    // The result is copied and released before the emit, with m_worker already null, so a slot for
    // finished can Start a new run.
    const brimsol::MakeWaveResult result = *m_result;
    m_result.reset();
    emit finished(result);
}
