/*
 * Runs Make Wave File for the window. Start asks the questions object for an output path, refuses
 * the document's own file and confirms before separating hard links. It then records the run's
 * path, duration, play choice and worded setting warnings, and hands the table and settings to the
 * RenderRunner. The runner's finished signal returns through OnJobFinished, which clears the
 * running flag and turns the result into status text, playback or a warning dialog. m_questions
 * starts null and is used without a check, so SetQuestions must come before Start, CancelToQuit or
 * any finished run.
 */
#include "MakeWaveCommand.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include "PreviewController.h"
#include "RenderRunner.h"
#include "files/SafeFile.h"
#include "job/DialogFields.h"

namespace {

// Encodes the path in the local 8-bit file name encoding, so the std::string names the same file
// as the QString for the non-Qt file code.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The three settings that have dialog labels get translated names.
QString FieldName(brimsol::SettingField field) {
    switch (field) {
        case brimsol::SettingField::Duration:
            return MakeWaveCommand::tr("Duration");
        case brimsol::SettingField::HarmonicN:
            return MakeWaveCommand::tr("Harmonic N");
        case brimsol::SettingField::VolumeAdjust:
            return MakeWaveCommand::tr("Volume Adjust");
        default:
            // A sound setting is named as its record in the table file.
            return QString::fromUtf8(brimsol::SettingName(field));
    }
}

}  // namespace

MakeWaveCommand::MakeWaveCommand(QWidget* window, PreviewController* sound)
        : QObject(window), m_sound(sound), m_runner(new RenderRunner(window)) {
    // The only way a result comes back; it is connected once, for every run.
    connect(m_runner, &RenderRunner::finished, this, &MakeWaveCommand::OnJobFinished);
}

MakeWaveCommand::~MakeWaveCommand() {
    // Disconnecting before the delete keeps a result that the runner delivers while it is being
    // destroyed from reaching OnJobFinished.
    disconnect(m_runner, nullptr, this, nullptr);
    delete m_runner;
}

void MakeWaveCommand::Cancel() {
    m_runner->Cancel();
}

// When a run is going, a refusal returns false and nothing is cancelled; agreement requests the
// cancel and returns true without waiting for finished.
bool MakeWaveCommand::CancelToQuit() {
    if (!m_running) return true;
    if (!m_questions->AskStopRenderToQuit(m_outputPath)) return false;
    Cancel();
    return true;
}

void MakeWaveCommand::Refuse(const QString& message) {
    // simplified() folds line breaks and space runs onto one status line; the dialog keeps the
    // full text.
    emit statusText(tr("Not written: %1").arg(message.simplified()));
    m_questions->ShowWarning(message);
}

bool MakeWaveCommand::Start(const brimsol::ToneDocument& document,
                            const brimsol::SettingsCheck& check) {
    if (m_running) return false;
    // An unsaved document starts the dialog in the process's current directory.
    const QString folder = document.HasFile()
                               ? QFile::decodeName(QByteArray::fromStdString(document.Folder()))
                               : QDir::currentPath();
    const QString path = m_questions->ChooseOutputPath(folder);
    // An empty path means the user dismissed the dialog.
    if (path.isEmpty()) return false;
    // Whatever name reaches here, a link or another path to the table's file included, the
    // table is never written over with sound.
    if (document.IsOwnFile(LocalPath(path))) {
        Refuse(QString::fromStdString(brimsol::OutputIsTableMessage(LocalPath(path))));
        return false;
    }
    // A copy, so that replaceLinkedFile is set for this run without touching check.
    brimsol::MakeWaveSettings settings = check.settings;
    settings.replaceLinkedFile = brimsol::OtherHardLinks(LocalPath(path)) > 0;
    if (settings.replaceLinkedFile && !m_questions->AskReplaceLinkedFile(path)) return false;

    // Run state is written only after every refusal point, so a refused Start leaves the previous
    // run's path and warnings in place.
    m_outputPath = path;
    m_duration = check.settings.duration;
    m_play = check.playWaveFile;
    m_fieldWarnings.clear();
    // Each warning becomes one line in the form "Field: message".
    for (const brimsol::SettingNote& warning : check.warnings)
        m_fieldWarnings << FieldName(warning.field) + ": " +
                               QString::fromStdString(warning.message);
    m_sound->Stop();  // a new render ends the preview and the playback before it
    m_running = true;
    emit runningChanged(true);
    m_runner->StartMakeWaveFile(document.Table(), settings, LocalPath(path),
                                QStringLiteral("Brimsol"), tr("Writing %1 ...").arg(Native(path)),
                                document.Folder());
    return true;
}

void MakeWaveCommand::OnJobFinished(const brimsol::MakeWaveResult& result) {
    // Cleared before the result is worded, so IsRunning is already false in handlers of statusText
    // and finished.
    m_running = false;
    emit runningChanged(false);
    switch (result.status) {
        case brimsol::MakeWaveResult::Status::Written: {
            QString text = DescribeResult(result);
            if (m_play) {
                QString error;
                if (!m_questions->StartPlayback(m_outputPath, error)) {
                    QApplication::beep();
                    text += tr("\nNot played: %1").arg(error);
                    m_sound->ShowFile(m_outputPath);
                }
            } else {
                m_sound->ShowFile(m_outputPath);
            }
            emit statusText(text);
            break;
        }
        case brimsol::MakeWaveResult::Status::Cancelled:
            emit statusText(tr("Cancelled: %1 was not written.").arg(Native(m_outputPath)));
            break;
        case brimsol::MakeWaveResult::Status::Failed: {
            QString message = QString::fromStdString(result.message);
            // A message that already names the output path is shown as it is; any other gets the
            // native path put before it.
            if (!message.contains(m_outputPath))
                message = tr("Cannot write %1:\n%2").arg(Native(m_outputPath), message);
            Refuse(message);
            break;
        }
    }
    // Emitted for every status, after the status text or warning.
    emit finished();
}

QString MakeWaveCommand::DescribeResult(const brimsol::MakeWaveResult& result) const {
    // The seconds come from the duration saved at Start, and the sample count from the result; the
    // lines that follow are the source warnings, then the format warnings, then the field
    // warnings.
    QString text = tr("Wrote %1: %2 s, %3 samples.")
                       .arg(Native(m_outputPath),
                            QString::fromStdString(brimsol::FormatFieldNumber(m_duration)))
                       .arg(result.sampleCount);
    for (const brimsol::SourceWarning& warning : result.warnings)
        text += "\n" + QString::fromStdString(brimsol::DescribeSourceWarning(warning));
    for (const brimsol::SourceWarning& warning : result.formatWarnings)
        text += "\n" + QString::fromStdString(brimsol::DescribeFormatWarning(warning));
    for (const QString& warning : m_fieldWarnings) text += "\n" + warning;
    return text;
}
