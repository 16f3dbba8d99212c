// MakeWaveCommand: Make Wave File from the window's document. Asks for the output path,
// refuses the table's own file (by any path or link) and asks before separating hard links,
// runs the job in the background over a copy of the table and the settings (with the render
// runner's progress in the status bar, while the window stays editable) and words the result
// for the status line; plays the written file or shows it in the sound panel.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "Questions.h"
#include "document/ToneDocument.h"
#include "job/JobTypes.h"

class PreviewController;
class QWidget;
class RenderRunner;

class MakeWaveCommand : public QObject {
    Q_OBJECT

public:
    /// The progress shows in `window`'s status bar; `sound` stops before a run and shows or
    /// plays what was written.
    MakeWaveCommand(QWidget* window, PreviewController* sound);
    /// Cancels a run still going and waits for it; its result is not shown any more.
    ~MakeWaveCommand() override;

    /// Who answers the questions and plays; not owned, never null once set.
    void SetQuestions(MakeWaveQuestions* questions) { m_questions = questions; }

    /// Asks for the output path and starts rendering `document` with `check`'s settings
    /// (which passed). False when nothing was started: cancelled, refused or already running.
    bool Start(const brimsol::ToneDocument& document, const brimsol::SettingsCheck& check);
    bool IsRunning() const { return m_running; }
    /// Asks the run to stop; `finished` follows.
    void Cancel();
    /// While a run goes: asks whether to stop it so that the window can close, and cancels it
    /// when the user agrees. True when nothing runs or the run is being cancelled.
    bool CancelToQuit();

    /// The status line after a written file: the path, the length and the warnings.
    QString DescribeResult(const brimsol::MakeWaveResult& result) const;

signals:
    void runningChanged(bool running);
    void statusText(const QString& text);
    /// A run has ended and its result is shown.
    void finished();

private:
    void OnJobFinished(const brimsol::MakeWaveResult& result);
    void Refuse(const QString& message);

    PreviewController* m_sound;
    MakeWaveQuestions* m_questions = nullptr;
    RenderRunner* m_runner = nullptr;
    bool m_running = false;

    // Of the run going or last shown.
    QString m_outputPath;
    double m_duration = 0;
    bool m_play = false;
    QStringList m_fieldWarnings;
};
