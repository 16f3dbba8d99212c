// Make Wave File from the button to the file: the dialog must write exactly what the
// engine's job writes for the same table and fields, play it only when asked, leave an
// existing file alone on Cancel, and name the path and the reason when it cannot write.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <cstring>

#include "SoundPanel.h"
#include "TestableDlg.h"
#include "ToneTableModel.h"
#include "job/MakeWaveJob.h"

namespace {

// Drives the Make Wave File command of a shown TestableDlg through its widgets, then checks the
// written bytes, the status line, the warnings and the playback the run leaves behind. Each test
// fills the table through the model with SetCell and GrowTo and sets the four fields with
// SetFields. It puts the path and answers the dialog will ask for in TestableDlg's public fields,
// clicks the button, and waits on MakeWaveFinished for up to kRunTimeoutMs (120 s), because some
// runs are meant to last. Reference files come from brimsol::MakeWaveFile on the same table and
// settings, so the dialog's file is compared byte for byte with the engine's. Outputs go to m_dir,
// except in tests that check a whole folder listing and so use their own QTemporaryDir.
constexpr int kRunTimeoutMs = 120000;

// Table rows are 1-based and columns are model columns, so table row 1 is model row 0. A refused
// edit ends the whole run through qFatal, so no test goes on with a table other than the one it
// asked for.
void SetCell(CBrimsolDlg& dlg, int tableRow, int column, const QString& text) {
    const QModelIndex index = dlg.Model()->index(tableRow - 1, column);
    if (!dlg.Model()->setData(index, text, Qt::EditRole))
        qFatal("cell (%d, %d) refused %s", tableRow, column, qPrintable(text));
}

/// Grows the table to `rows` voice rows the way the user does: entering the last row.
void GrowTo(CBrimsolDlg& dlg, int rows) {
    // Each pass reports the last row as the current one, which makes the model add a row. The loop
    // does nothing when the table already has `rows` rows.
    while (dlg.Model()->rowCount() < rows)
        dlg.Model()->OnCurrentRowChanged(dlg.Model()->rowCount() - 1);
}

// A file that cannot be opened reads as an empty array, so a missing output never equals written
// contents such as "the old contents".
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The four controls are found by object name and given text exactly as the user would type it, so
// the dialog parses them itself; volume "1,5" goes through the same parsing.
void SetFields(CBrimsolDlg& dlg, const QString& duration, const QString& n, const QString& volume,
               bool play) {
    dlg.findChild<QLineEdit*>("duration")->setText(duration);
    dlg.findChild<QLineEdit*>("harmonicN")->setText(n);
    dlg.findChild<QLineEdit*>("volumeAdjust")->setText(volume);
    dlg.findChild<QCheckBox*>("playWaveFile")->setChecked(play);
}

// mouseClick goes through the button's own event handling, so a disabled button ignores it just as
// it would ignore the user.
void ClickMakeWaveFile(CBrimsolDlg& dlg) {
    QTest::mouseClick(dlg.findChild<QPushButton*>("makeWaveFile"), Qt::LeftButton);
}

// Every outcome a test checks (written, cancelled, not written, format notes) is read from this
// one label.
QString StatusText(const CBrimsolDlg& dlg) {
    return dlg.findChild<QLabel*>("status")->text();
}

}  // namespace

/// Six voices of 25 partials over `seconds`: a run that is still going when the test acts.
void FillLongRun(TestableDlg& dlg, const QString& seconds) {
    // Every row gets a different value in column 4 (101 to 106) and 100 in each of the 24 harmonic
    // columns for k = 2..25, which with the main partial makes 25 per voice.
    GrowTo(dlg, 6);
    for (int row = 1; row <= 6; ++row) {
        SetCell(dlg, row, 0, "sine.wav");
        SetCell(dlg, row, 1, "1000");
        SetCell(dlg, row, 4, QString::number(100 + row));
        for (int k = 2; k <= 25; ++k) SetCell(dlg, row, brimsol::HarmonicColumn(k), "100");
    }
    SetFields(dlg, seconds, "1", "1", false);
}

// Each *_data slot feeds its rows to the test slot of the same name, which runs once per row.
class TestMakeWaveCommand : public QObject {
    Q_OBJECT

private slots:
    // Recent files and the window's size go to a scratch settings file.
    void initTestCase() {
        // clear() empties the test-mode store, so recent files and size saved by an earlier run do
        // not change this one.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }
    void theCommandWritesWhatTheEngineWrites_data();
    void theCommandWritesWhatTheEngineWrites();
    void cancelWritesNothingAndLeavesAnExistingFile_data();
    void cancelWritesNothingAndLeavesAnExistingFile();
    void anUnwritablePathIsReportedAndNothingIsPlayed();
    void aFileWithOtherHardLinksIsReplacedOnlyWhenTheUserAgrees_data();
    void aFileWithOtherHardLinksIsReplacedOnlyWhenTheUserAgrees();
    void formatAndIgnoredTextWarningsReachTheStatusLine();
    void theTableStaysEditableDuringARunWhichWritesItsSnapshot();
    void escapeDuringARunDoesNotCancelIt();
    void quittingDuringARunAsksAndAnsweringNoKeepsItGoing();

private:
    // Shared by all tests and removed with the test object, so tests that write here use file
    // names of their own.
    QTemporaryDir m_dir;
};

// The rows cover playback asked for or not, and TestableDlg's playback succeeding or failing, over
// the same table.
void TestMakeWaveCommand::theCommandWritesWhatTheEngineWrites_data() {
    QTest::addColumn<bool>("play");
    QTest::addColumn<bool>("playbackWorks");
    QTest::newRow("checked Play Wave File plays the written file") << true << true;
    QTest::newRow("unchecked Play Wave File plays nothing") << false << true;
    QTest::newRow("a playback that fails is reported on the status line") << true << false;
}

void TestMakeWaveCommand::theCommandWritesWhatTheEngineWrites() {
    QFETCH(bool, play);
    QFETCH(bool, playbackWorks);

    TestableDlg dlg;
    dlg.playbackWorks = playbackWorks;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    GrowTo(dlg, 4);
    SetCell(dlg, 1, 1, "9000");
    SetCell(dlg, 1, 4, "440");
    SetCell(dlg, 1, 5, "3000");  // harmonic 2
    SetCell(dlg, 1, 29, "0.5");  // phase 1
    SetCell(dlg, 2, 0, "sine.wav");
    SetCell(dlg, 2, 1, "5000");
    SetCell(dlg, 2, 4, "660.5");
    SetCell(dlg, 2, 2, m_dir.path());  // a folder: exists, but gives no samples
    SetCell(dlg, 3, 0, "SINE.WAV");
    SetCell(dlg, 3, 1, "20000");  // with the rows above it saturates
    SetCell(dlg, 3, 4, "110");
    SetFields(dlg, "0.25", "2", "0.8", play);

    // The data tag names the file, with spaces made '-', so each row writes its own output into
    // the shared folder and the byte comparison never sees another row's file.
    const QString path =
        m_dir.filePath(QStringLiteral("out-%1.wav").arg(QTest::currentDataTag()).replace(' ', '-'));
    dlg.outputPath = path;
    QSignalSpy finished(&dlg, &CBrimsolDlg::MakeWaveFinished);
    ClickMakeWaveFile(dlg);
    // The run continues after the click returns, so this polls the event loop until
    // MakeWaveFinished has fired once.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QVERIFY(!dlg.IsRunning());
    // One click asks for the output path exactly once, and none of these notes is raised as a
    // warning box.
    QCOMPARE(dlg.outputPathAsked, 1);
    QCOMPARE(dlg.warnings, QStringList());

    // These are the same values the fields received as text (0.25, 2, 0.8), so the reference
    // render uses the table and settings the dialog used.
    brimsol::MakeWaveSettings settings;
    settings.duration = 0.25;
    settings.harmonicN = 2;
    settings.volumeAdjust = 0.8;
    const QString reference = m_dir.filePath("reference.wav");
    const brimsol::MakeWaveResult expected = brimsol::MakeWaveFile(
        dlg.Model()->Table(), settings, QFile::encodeName(reference).toStdString());
    QCOMPARE(int(expected.status), int(brimsol::MakeWaveResult::Status::Written));
    const QByteArray written = ReadAll(path);
    // 0.25 s at 96000 samples per second is 24000 mono 16-bit samples, 48000 bytes, after the
    // 56-byte header.
    QCOMPARE(written.size(), 56 + 2 * 24000);
    QVERIFY(written == ReadAll(reference));

    const QString status = StatusText(dlg);
    // The status line names the written path in native separators, the duration, the sample count,
    // and the note about row 2, whose column-2 cell is a folder.
    QVERIFY2(status.contains(QDir::toNativeSeparators(path)), qPrintable(status));
    QVERIFY2(status.contains("0.25 s"), qPrintable(status));
    QVERIFY2(status.contains("24000 samples"), qPrintable(status));
    QVERIFY2(status.contains("row 2") && status.contains("AM modulation") &&
                 status.contains(m_dir.path()),
             qPrintable(status));
    // The played list holds the written path only when Play Wave File was checked. The no-device
    // note appears only when playback was asked for and failed.
    QCOMPARE(dlg.played, play ? QStringList{path} : QStringList());
    QCOMPARE(status.contains("Not played: no audio device"), play && !playbackWorks);
}

// Both ways of stopping a run must leave the same files, status and playback behind.
void TestMakeWaveCommand::cancelWritesNothingAndLeavesAnExistingFile_data() {
    QTest::addColumn<bool>("byClosingTheWindow");
    QTest::newRow("Cancel beside the progress in the status bar stops the run") << false;
    QTest::newRow("closing the window stops the run and then closes") << true;
}

void TestMakeWaveCommand::cancelWritesNothingAndLeavesAnExistingFile() {
    QFETCH(bool, byClosingTheWindow);
    // A private folder, so the listing check below sees only this test's files.
    QTemporaryDir dir;
    const QString path = dir.filePath("existing.wav");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the old contents");
    }

    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Enough work that the run is still going when Cancel arrives.
    GrowTo(dlg, 6);
    for (int row = 1; row <= 6; ++row) {
        SetCell(dlg, row, 0, "sine.wav");
        SetCell(dlg, row, 1, "1000");
        SetCell(dlg, row, 4, QString::number(100 + row));
        for (int k = 2; k <= 25; ++k) SetCell(dlg, row, brimsol::HarmonicColumn(k), "100");
    }
    // A duration of 300 s keeps the run going long past the Cancel. Play is on, so a run that
    // finished anyway would also show up in `played`.
    SetFields(dlg, "300", "1", "1", true);
    dlg.outputPath = path;
    QSignalSpy finished(&dlg, &CBrimsolDlg::MakeWaveFinished);
    ClickMakeWaveFile(dlg);

    // IsRunning is already true when the click returns, so the run does not block the event loop
    // the test goes on using.
    QVERIFY(dlg.IsRunning());
    auto* progress = dlg.findChild<QWidget*>("progress");
    QVERIFY(progress != nullptr);
    // Polled because the progress widget may appear only after pending events are handled.
    QTRY_VERIFY(progress->isVisible());
    // The progress sits in the status bar: no dialog, nothing modal.
    QVERIFY(!progress->isModal());
    QVERIFY(!progress->isWindow());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // A second run and replacing the table file wait for this one.
    QVERIFY(!dlg.findChild<QPushButton*>("makeWaveFile")->isEnabled());
    QVERIFY(!dlg.findChild<QPushButton*>("saveTable")->isEnabled());

    if (byClosingTheWindow) {
        // Discard answers the unsaved-table question that closing asks, so the window can actually
        // close once the run has stopped.
        dlg.saveChoice = CBrimsolDlg::SaveChoice::Discard;
        dlg.close();
        // Closing while a run is going asks about stopping the render of this output path.
        QCOMPARE(dlg.stopRenderAsked, QStringList{path});
    } else {
        // The first push button inside the progress widget is its Cancel.
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QVERIFY(!dlg.IsRunning());
    // The earlier file keeps its contents.
    QCOMPARE(ReadAll(path), QByteArray("the old contents"));
    // No temporary or hidden file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"existing.wav"});
    QCOMPARE(dlg.played, QStringList());
    QCOMPARE(dlg.warnings, QStringList());
    QVERIFY2(StatusText(dlg).contains("Cancelled"), qPrintable(StatusText(dlg)));
    // A close hides the window once the run has stopped; Cancel leaves it shown.
    QCOMPARE(dlg.isVisible(), !byClosingTheWindow);
    if (!byClosingTheWindow) {
        // After Cancel the table accepts edits again and the command can be started again.
        QVERIFY(dlg.Model()->setData(dlg.Model()->index(0, 1), "2", Qt::EditRole));
        QVERIFY(dlg.findChild<QPushButton*>("makeWaveFile")->isEnabled());
    }
}

void TestMakeWaveCommand::anUnwritablePathIsReportedAndNothingIsPlayed() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    SetCell(dlg, 1, 1, "9000");
    SetCell(dlg, 1, 4, "440");
    // The folder does not exist, so creating the output fails with ENOENT.
    const QString path = m_dir.filePath("no-such-folder/out.wav");
    dlg.outputPath = path;
    QSignalSpy finished(&dlg, &CBrimsolDlg::MakeWaveFinished);
    ClickMakeWaveFile(dlg);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QCOMPARE(dlg.warnings.size(), 1);
    const QString warning = dlg.warnings.constFirst();
    QVERIFY2(warning.contains(path), qPrintable(warning));
    // The warning names both the path and the system's text for ENOENT, in the local encoding, as
    // strerror gives it.
    QVERIFY2(warning.contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(warning));
    QCOMPARE(dlg.played, QStringList());
    // No partial output is left at the path.
    QVERIFY(!QFile::exists(path));
    QVERIFY2(StatusText(dlg).contains("Not written"), qPrintable(StatusText(dlg)));
}

void TestMakeWaveCommand::aFileWithOtherHardLinksIsReplacedOnlyWhenTheUserAgrees_data() {
    // saveTable picks the Save Table button, otherwise Make Wave File is used; agree is the answer
    // to replacing a file that has another hard link.
    QTest::addColumn<bool>("saveTable");  // else Make Wave File
    QTest::addColumn<bool>("agree");
    QTest::newRow("Make Wave File over a linked file, declined, writes nothing") << false << false;
    QTest::newRow("Make Wave File over a linked file, agreed, replaces only this name")
        << false << true;
    QTest::newRow("Save Table over a linked file, declined, writes nothing") << true << false;
    QTest::newRow("Save Table over a linked file, agreed, replaces only this name") << true << true;
}

void TestMakeWaveCommand::aFileWithOtherHardLinksIsReplacedOnlyWhenTheUserAgrees() {
    QFETCH(bool, saveTable);
    QFETCH(bool, agree);
    QTemporaryDir dir;
    const QString path = dir.filePath("linked");
    const QString other = dir.filePath("other");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the old contents");
    }
    // link() gives the same file a second name, "other", so the file has two links when the dialog
    // checks the path.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);

    TestableDlg dlg;
    // The answer the dialog receives when it asks about replacing a file with other links.
    dlg.replaceLinkedAnswer = agree;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    SetCell(dlg, 1, 1, "9000");
    SetCell(dlg, 1, 4, "440");
    SetFields(dlg, "0.01", "1", "1", false);
    QSignalSpy finished(&dlg, &CBrimsolDlg::MakeWaveFinished);
    if (saveTable) {
        dlg.tableToSave = path;
        QTest::mouseClick(dlg.findChild<QPushButton*>("saveTable"), Qt::LeftButton);
    } else {
        dlg.outputPath = path;
        ClickMakeWaveFile(dlg);
        // Only an agreed Make Wave File starts a run. When declined no run starts, so there is
        // nothing to wait for.
        if (agree) QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    }
    // Asked exactly once, about the chosen path, in all four rows.
    QCOMPARE(dlg.linkedFilesAsked, QStringList{path});
    QCOMPARE(dlg.warnings, QStringList());
    // "other" keeps the old contents even when the user agrees, so the new file replaces only the
    // name `path` and not the contents both names shared.
    QCOMPARE(ReadAll(other), QByteArray("the old contents"));
    QCOMPARE(ReadAll(path) == QByteArray("the old contents"), !agree);
    // 0.01 s at 96000 samples per second is 960 samples, 1920 bytes after the 56-byte header.
    if (agree && !saveTable) QCOMPARE(ReadAll(path).size(), 56 + 2 * 960);
    // A saved table holds the "Wave file name" column title.
    if (agree && saveTable) QVERIFY(ReadAll(path).contains("Wave file name"));
    // No temporary file is left in the folder, whichever answer was given.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"linked", "other"}));
    QVERIFY(!dlg.IsRunning());
}

void TestMakeWaveCommand::formatAndIgnoredTextWarningsReachTheStatusLine() {
    // A 24-bit PCM wave file: "fmt " says 24 bits, the data is read as 16-bit samples.
    QByteArray wave("RIFF");
    // Appends the low `bytes` bytes of `value`, least significant first, which is how RIFF stores
    // its numbers.
    const auto le = [&wave](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) wave.append(char((value >> (8 * i)) & 0xff));
    };
    // RIFF size is 4 for "WAVE", 24 for the fmt chunk's 8-byte header and 16-byte body, 8 for the
    // data chunk's header and 30 data bytes: 66 in all.
    le(4 + 24 + 8 + 30, 4);
    wave.append("WAVEfmt ");
    le(16, 4);
    le(1, 2);          // PCM
    le(1, 2);          // mono
    le(96000, 4);      // rate
    le(96000 * 3, 4);  // bytes per second
    le(3, 2);          // block align
    le(24, 2);         // bits
    wave.append("data");
    le(30, 4);
    // 30 bytes are ten 3-byte samples by the header, or fifteen 16-bit ones as the engine reads
    // them.
    for (int i = 0; i < 30; ++i) wave.append(char(i * 37));
    const QString source = m_dir.filePath("s24.wav");
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wave);
    }

    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    SetCell(dlg, 1, 0, source);
    SetCell(dlg, 1, 1, "9000");
    SetCell(dlg, 1, 4, "440");
    // Volume Adjust "1,5" uses a comma, which gives the second status note the test expects.
    SetFields(dlg, "0.01", "1", "1,5", false);
    dlg.outputPath = m_dir.filePath("warned.wav");
    QSignalSpy finished(&dlg, &CBrimsolDlg::MakeWaveFinished);
    ClickMakeWaveFile(dlg);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    // Both notes reach the status line only; neither becomes a warning box.
    QCOMPARE(dlg.warnings, QStringList());
    const QString status = StatusText(dlg);
    QVERIFY2(status.contains(QStringLiteral("row 1, column \"Wave file name\": \"%1\" is 24-bit "
                                            "PCM; read as 16-bit samples")
                                 .arg(source)),
             qPrintable(status));
    QVERIFY2(status.contains("Volume Adjust: \"1,5\" is read as 1"), qPrintable(status));
}

void TestMakeWaveCommand::theTableStaysEditableDuringARunWhichWritesItsSnapshot() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    FillLongRun(dlg, "3");
    // Copied before the click; the reference below is rendered from this copy, not from the edited
    // table.
    const brimsol::ToneTable snapshot = dlg.Model()->Table();
    const QString path = m_dir.filePath("snapshot.wav");
    dlg.outputPath = path;
    QSignalSpy finished(&dlg, &CBrimsolDlg::MakeWaveFinished);
    ClickMakeWaveFile(dlg);
    QVERIFY(dlg.IsRunning());

    // A cell, a row and a field change while the job renders its copy.
    const QModelIndex cell = dlg.Model()->index(0, 1);
    // The model still reports cells editable while the job renders.
    QVERIFY(dlg.Model()->flags(cell) & Qt::ItemIsEditable);
    QVERIFY(dlg.Model()->setData(cell, "2", Qt::EditRole));
    SetCell(dlg, 2, 4, "880");
    auto* duration = dlg.findChild<QLineEdit*>("duration");
    QVERIFY(duration->isEnabled());
    duration->setText("0.5");
    // Preview also stays available during the run.
    QVERIFY(dlg.Sound()->PreviewAction()->isEnabled());
    QVERIFY(dlg.IsRunning());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);

    // CellText takes 1-based rows, so the model's (0, 1) edited above is table row 1, column 1
    // here.
    QCOMPARE(dlg.Model()->Table().CellText(1, 1), std::string("2"));
    QCOMPARE(dlg.Model()->Table().CellText(2, 4), std::string("880"));
    QCOMPARE(duration->text(), QString("0.5"));
    // Only the duration is set. The file must match this render of the snapshot, not the edited
    // cell, row or 0.5 s field.
    brimsol::MakeWaveSettings settings;
    settings.duration = 3;
    const QString reference = m_dir.filePath("snapshot-reference.wav");
    QCOMPARE(
        int(brimsol::MakeWaveFile(snapshot, settings, QFile::encodeName(reference).toStdString())
                .status),
        int(brimsol::MakeWaveResult::Status::Written));
    QVERIFY2(ReadAll(path) == ReadAll(reference), "the file is the table as it was at the click");
    // The command is available again once the run ends.
    QVERIFY(dlg.findChild<QPushButton*>("makeWaveFile")->isEnabled());
}

void TestMakeWaveCommand::escapeDuringARunDoesNotCancelIt() {
    TestableDlg dlg;
    dlg.show();
    // An active window is needed for the key clicks below to reach their targets.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    FillLongRun(dlg, "20");
    const QString path = m_dir.filePath("escape.wav");
    dlg.outputPath = path;
    QSignalSpy finished(&dlg, &CBrimsolDlg::MakeWaveFinished);
    ClickMakeWaveFile(dlg);
    QVERIFY(dlg.IsRunning());
    auto* progress = dlg.findChild<QWidget*>("progress");
    QVERIFY(progress != nullptr);
    // Escape goes to the window, the grid, the progress widget and its cancel button in turn; none
    // of them may stop the run.
    for (QWidget* target : {static_cast<QWidget*>(&dlg), static_cast<QWidget*>(dlg.Grid()),
                            progress, progress->findChild<QWidget*>("cancelRender")}) {
        QTest::keyClick(target, Qt::Key_Escape);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QVERIFY2(StatusText(dlg).contains("Wrote"), qPrintable(StatusText(dlg)));
    // The full 20 s were written: 20 × 96000 samples of 2 bytes is 3,840,000 bytes after the
    // 56-byte header.
    QCOMPARE(ReadAll(path).size(), 56 + 2 * 20 * 96000);
}

void TestMakeWaveCommand::quittingDuringARunAsksAndAnsweringNoKeepsItGoing() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    FillLongRun(dlg, "3");
    const QString path = m_dir.filePath("kept.wav");
    dlg.outputPath = path;
    // The answer to "stop the render?" when closing: No.
    dlg.stopRenderAnswer = false;
    QSignalSpy finished(&dlg, &CBrimsolDlg::MakeWaveFinished);
    ClickMakeWaveFile(dlg);
    QVERIFY(dlg.IsRunning());
    // close() returns false because the close is refused.
    QVERIFY(!dlg.close());
    QCOMPARE(dlg.stopRenderAsked, QStringList{path});
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.IsRunning());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QVERIFY(dlg.isVisible());
    // The run still wrote all 3 s: 576,000 data bytes plus the 56-byte header.
    QCOMPARE(ReadAll(path).size(), 56 + 2 * 3 * 96000);
    QCOMPARE(dlg.saveAsked, 0);  // the window stayed: nothing was asked about the table
}

QTEST_MAIN(TestMakeWaveCommand)
#include "test_make_wave_command.moc"
