// Nothing the window does loses the table file unasked: Make Wave File never writes sound over
// the open table, whatever name reaches it; Save asks when another program changed the file
// since it was read, and each answer does what it says; an unmodified table offers to reload
// such a change without a box. Also what the window is to a screen reader (a main window, not
// a dialog) and the name a new table is proposed to be saved under.
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "MakeWaveCommand.h"
#include "TestableDlg.h"
#include "ToneTableModel.h"

namespace {

// The header row of a table with five columns; each table written here starts with it, so that
// what follows reads as voices and not as settings.
const QByteArray kHeader =
    "Wave file name,Main Volume,AM modulation,FM modulation,Main Frequency\n";

// An unreadable or absent file gives an empty array, so a later comparison with the expected bytes
// fails the test instead of stopping the run.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly on a QFile truncates, so an earlier file of the same name is replaced whole; any
// failure to open ends the whole run with qFatal, since no later check would mean anything.
void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(text);
}

/// Another program saves `text` into `path` as editors and spreadsheets do: a new file renamed
/// over the old one.
void SaveByAnotherProgram(const QString& path, const QByteArray& text) {
    // The scratch file sits in the same folder as the table, so mv renames it over the table: the
    // path then names a new file, which is the case the window's watch and its checks must follow.
    const QString scratch = path + ".other";
    WriteText(scratch, text);
    QProcess move;
    move.start(QStringLiteral("mv"), {QStringLiteral("-f"), scratch, path});
    // Waits at most ten seconds; a timeout or a nonzero exit ends the run, because later checks
    // would compare against the old table.
    if (!move.waitForFinished(10000) || move.exitCode() != 0) qFatal("mv failed");
}

// Reads the model's table itself, where the first voice is row 1; SetCell goes through the view's
// index, where that voice is row 0. SetCell(dlg, 1, 4, "550") edits index (0, 4), and Cell(dlg, 1,
// 4) then returns "550".
QString Cell(const CBrimsolDlg& dlg, int tableRow, int column) {
    return QString::fromStdString(dlg.Model()->Table().CellText(tableRow, column));
}

// setData is the path an edit in the grid takes, so the value is checked and counts as a change; a
// refused value ends the run.
void SetCell(CBrimsolDlg& dlg, int tableRow, int column, const QString& text) {
    if (!dlg.Model()->setData(dlg.Model()->index(tableRow - 1, column), text, Qt::EditRole))
        qFatal("cell (%d, %d) refused %s", tableRow, column, qPrintable(text));
}

// Looks the label up by its object name on each call, so the text is the latest message.
QString StatusText(const CBrimsolDlg& dlg) {
    return dlg.findChild<QLabel*>(QStringLiteral("status"))->text();
}

}  // namespace

// The data slots feed the slot after them one row at a time; m_dir is one folder for all tests, so
// each test gives its files their own names.
class TestDocumentSafety : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void makeWaveFileOntoTheOpenTableIsRefused_data();
    void makeWaveFileOntoTheOpenTableIsRefused();
    void saveAfterAnotherProgramChangedTheFileAsks_data();
    void saveAfterAnotherProgramChangedTheFileAsks();
    void saveAsOntoTheOwnChangedFileAsksToo();
    void anUnmodifiedTableOffersToReloadAChangeOnDisk();
    void aDeclinedReloadIsAskedAgainOnSave();
    void anEditWithdrawsTheOfferToReload();
    void theOwnSaveIsNoChangeOnDisk();
    void theWindowIsAMainWindowNotADialog();
    void aNewTableIsProposedAsABrimsolCsvFile();

private:
    /// A table file with one voice, opened in `dlg`.
    QString OpenTable(TestableDlg& dlg, const QString& name = QStringLiteral("t.csv"));
    QTemporaryDir m_dir;
};

void TestDocumentSafety::initTestCase() {
    // Runs once before any test, so every window made below reads and writes settings of test mode
    // only.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDocumentSafety::init() {
    // Clears the recent files and any other settings that one test left, so that the next starts
    // from none.
    QSettings().clear();
}

// The table has one voice: "sine.wav", volume 1000 in column 1 and frequency 440 in column 4; a
// failed open ends the run.
QString TestDocumentSafety::OpenTable(TestableDlg& dlg, const QString& name) {
    const QString path = m_dir.filePath(name);
    WriteText(path, kHeader + "sine.wav,1000,,,440\n");
    if (!dlg.OpenTableFile(path)) qFatal("cannot open %s", qPrintable(path));
    return path;
}

void TestDocumentSafety::makeWaveFileOntoTheOpenTableIsRefused_data() {
    // Four ways to name the open table as the output; the refusal must hold for each.
    QTest::addColumn<QString>("how");
    QTest::newRow("by its own path") << "path";
    QTest::newRow("through a symbolic link") << "symlink";
    QTest::newRow("through another path to the same file") << "other path";
    QTest::newRow("through another hard link") << "hard link";
}

void TestDocumentSafety::makeWaveFileOntoTheOpenTableIsRefused() {
    QFETCH(QString, how);
    TestableDlg dlg;
    // The row's tag goes into the name with spaces as dashes, such as "own-other-path.csv", so
    // each row opens its own table in the shared folder.
    const QString table = OpenTable(dlg, QString("own-%1.csv").arg(how).replace(' ', '-'));
    const QByteArray before = ReadAll(table);
    QString output = table;
    if (how == "symlink") {
        output = m_dir.filePath(QStringLiteral("link-to-table.wav"));
        // QFile::link does not replace an existing name, so a link left by another row is removed
        // first.
        QFile::remove(output);
        QVERIFY(QFile::link(table, output));
    } else if (how == "other path") {
        QVERIFY(QDir().mkpath(m_dir.filePath("sub")));
        // A different string for the same file, such as "sub/../own-other-path.csv"; "sub" must
        // exist for the path to resolve.
        output = m_dir.filePath("sub/../" + QFileInfo(table).fileName());
    } else if (how == "hard link") {
        output = m_dir.filePath(QStringLiteral("hard-link.wav"));
        QFile::remove(output);
        // A second directory entry for the same file: no comparison of names or resolved paths
        // finds it, only the identity of the file does.
        QVERIFY(::link(QFile::encodeName(table).constData(),
                       QFile::encodeName(output).constData()) == 0);
    }
    // The test's dialog answers the question for the output name with outputPath and counts each
    // time it is asked.
    dlg.outputPath = output;
    dlg.OnMakeWaveFile();

    QCOMPARE(dlg.outputPathAsked, 1);
    QVERIFY(!dlg.IsRunning());
    const QString message = QStringLiteral(
                                "the output file \"%1\" is the table file; writing it "
                                "would destroy the table")
                                .arg(output);
    // The warning names the output as given, link or ".." path included, not the table's path.
    QCOMPARE(dlg.warnings, QStringList{message});
    QVERIFY(dlg.linkedFilesAsked.isEmpty());  // refused before any other question
    QCOMPARE(StatusText(dlg), "Not written: " + message);
    QCOMPARE(ReadAll(table), before);
    QVERIFY(dlg.played.isEmpty());
    QVERIFY(!dlg.IsModified());
    // Removes the link or second name so that no later test finds it in the shared folder.
    if (how == "symlink" || how == "hard link") QFile::remove(output);
}

void TestDocumentSafety::saveAfterAnotherProgramChangedTheFileAsks_data() {
    QTest::addColumn<DiskChoice>("answer");
    QTest::newRow("Overwrite writes the window's table") << DiskChoice::Overwrite;
    QTest::newRow("Reload shows the other program's table") << DiskChoice::Reload;
    QTest::newRow("Cancel leaves both as they are") << DiskChoice::Cancel;
}

void TestDocumentSafety::saveAfterAnotherProgramChangedTheFileAsks() {
    QFETCH(DiskChoice, answer);
    TestableDlg dlg;
    const QString path = OpenTable(dlg);
    // Column 4 now holds 550, which is neither the file's 440 nor anything in the other program's
    // version.
    SetCell(dlg, 1, 4, "550");  // an unsaved edit here
    const QByteArray theirs = kHeader + "sine.wav,1000,,,440\nsine.wav,2000,,,660\n";
    SaveByAnotherProgram(path, theirs);

    dlg.diskChoice = answer;
    const bool saved = dlg.OnSave();
    // Asked once, with the absolute path of the table.
    QCOMPARE(dlg.changedOnDiskAsked, QStringList{QFileInfo(path).absoluteFilePath()});
    // Only Overwrite reports a save; Reload and Cancel both return false.
    QCOMPARE(saved, answer == DiskChoice::Overwrite);
    switch (answer) {
        case DiskChoice::Overwrite:
            QVERIFY(ReadAll(path).contains("sine.wav,1000,,,550"));
            QVERIFY(!ReadAll(path).contains("660"));
            QVERIFY(!dlg.IsModified());
            break;
        // The file stays the other program's, the window shows its two voices, and the unsaved 550
        // is gone.
        case DiskChoice::Reload:
            QCOMPARE(ReadAll(path), theirs);
            QCOMPARE(Cell(dlg, 2, 4), QStringLiteral("660"));
            QCOMPARE(Cell(dlg, 1, 4), QStringLiteral("440"));
            QVERIFY(!dlg.IsModified());
            break;
        case DiskChoice::Cancel:
            QCOMPARE(ReadAll(path), theirs);
            QCOMPARE(Cell(dlg, 1, 4), QStringLiteral("550"));
            QVERIFY(dlg.IsModified());
            break;
    }
    // Once answered, the file is the one the window knows: the next Save does not ask.
    if (answer != DiskChoice::Cancel) {
        // A new edit gives Save something to write; the count staying at one shows no second
        // question.
        SetCell(dlg, 1, 4, "770");
        QVERIFY(dlg.OnSave());
        QCOMPARE(dlg.changedOnDiskAsked.size(), 1);
    }
}

void TestDocumentSafety::saveAsOntoTheOwnChangedFileAsksToo() {
    TestableDlg dlg;
    const QString path = OpenTable(dlg);
    SaveByAnotherProgram(path, kHeader + "sine.wav,5,,,5\n");
    const QString link = m_dir.filePath("link-to-own.csv");
    QFile::remove(link);
    QVERIFY(QFile::link(path, link));
    dlg.tableToSave = link;
    dlg.diskChoice = DiskChoice::Cancel;
    // The link leads to the table that the other program changed, so Save As asks just as Save
    // would; Cancel writes nothing.
    QVERIFY(!dlg.OnSaveAs());
    QCOMPARE(dlg.changedOnDiskAsked.size(), 1);
    QCOMPARE(ReadAll(path), kHeader + "sine.wav,5,,,5\n");
    QFile::remove(link);
}

void TestDocumentSafety::anUnmodifiedTableOffersToReloadAChangeOnDisk() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QString path = OpenTable(dlg);
    auto* bar = dlg.findChild<QWidget*>(QStringLiteral("reloadBar"));
    QVERIFY(bar != nullptr);
    QVERIFY(!bar->isVisible());

    SaveByAnotherProgram(path, kHeader + "sine.wav,1000,,,440\nsine.wav,2000,,,660\n");
    // The change is reported by an event after the rename, so the check is repeated until the bar
    // shows or the wait ends.
    QTRY_VERIFY(bar->isVisible());
    QVERIFY(dlg.warnings.isEmpty());  // no box
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("reloadButton")), Qt::LeftButton);
    QCOMPARE(Cell(dlg, 2, 4), QStringLiteral("660"));
    QVERIFY(!bar->isVisible());
    QVERIFY(!dlg.IsModified());

    // The watch follows the file through the rename: a second change is offered as well.
    SaveByAnotherProgram(path, kHeader + "sine.wav,1000,,,440\nsine.wav,3000,,,880\n");
    QTRY_VERIFY(bar->isVisible());
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("reloadButton")), Qt::LeftButton);
    QCOMPARE(Cell(dlg, 2, 4), QStringLiteral("880"));
}

// Keep hides the bar but the file stays known as changed, so the next Save still asks.
void TestDocumentSafety::aDeclinedReloadIsAskedAgainOnSave() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QString path = OpenTable(dlg);
    auto* bar = dlg.findChild<QWidget*>(QStringLiteral("reloadBar"));
    const QByteArray theirs = kHeader + "sine.wav,9,,,9\n";
    SaveByAnotherProgram(path, theirs);
    QTRY_VERIFY(bar->isVisible());
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("keepButton")), Qt::LeftButton);
    QVERIFY(!bar->isVisible());
    QCOMPARE(Cell(dlg, 1, 4), QStringLiteral("440"));

    dlg.diskChoice = DiskChoice::Cancel;
    QVERIFY(!dlg.OnSave());
    QCOMPARE(dlg.changedOnDiskAsked.size(), 1);
    QCOMPARE(ReadAll(path), theirs);
}

void TestDocumentSafety::anEditWithdrawsTheOfferToReload() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QString path = OpenTable(dlg);
    auto* bar = dlg.findChild<QWidget*>(QStringLiteral("reloadBar"));
    const QByteArray theirs = kHeader + "sine.wav,8,,,8\n";
    SaveByAnotherProgram(path, theirs);
    QTRY_VERIFY(bar->isVisible());
    SetCell(dlg, 1, 4, "550");  // reloading now would drop this edit
    // The edit alone hides the bar; the file is still changed, so Save asks once and Overwrite
    // writes the edit.
    QVERIFY(!bar->isVisible());
    dlg.diskChoice = DiskChoice::Overwrite;
    QVERIFY(dlg.OnSave());
    QCOMPARE(dlg.changedOnDiskAsked.size(), 1);
    QVERIFY(ReadAll(path).contains("sine.wav,1000,,,550"));
}

void TestDocumentSafety::theOwnSaveIsNoChangeOnDisk() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    OpenTable(dlg);
    SetCell(dlg, 1, 4, "550");
    QVERIFY(dlg.OnSave());
    SetCell(dlg, 1, 4, "660");
    QVERIFY(dlg.OnSave());
    QTest::qWait(200);  // the watcher's report of our own writes, if any, has arrived
    QVERIFY(!dlg.findChild<QWidget*>(QStringLiteral("reloadBar"))->isVisible());
    QVERIFY(dlg.changedOnDiskAsked.isEmpty());
}

void TestDocumentSafety::theWindowIsAMainWindowNotADialog() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&dlg);
    QVERIFY(accessible != nullptr);
    QVERIFY(accessible->role() != QAccessible::Dialog);
    // Either role passes, as long as it is no dialog's.
    QVERIFY(accessible->role() == QAccessible::Window || accessible->role() == QAccessible::Client);
    QVERIFY(qobject_cast<QMainWindow*>(&dlg) != nullptr);
    QVERIFY(dlg.statusBar()->isVisible());
    QVERIFY(dlg.menuBar()->isVisible());
}

void TestDocumentSafety::aNewTableIsProposedAsABrimsolCsvFile() {
    TestableDlg dlg;
    QVERIFY(!dlg.OnSaveAs());  // the test's dialog answers Cancel
    // A table with no file is proposed under this name; an opened table under its own file's name.
    QCOMPARE(dlg.proposedTableName, QStringLiteral("Untitled.brimsol.csv"));
    const QString path = OpenTable(dlg, QStringLiteral("named.csv"));
    QVERIFY(!dlg.OnSaveAs());
    QCOMPARE(dlg.proposedTableName, QStringLiteral("named.csv"));
    dlg.tableToSave = m_dir.filePath("first.brimsol.csv");
    dlg.OnNew();
    // After New, Save As writes to the answer in tableToSave, and even the new table's file starts
    // with its header row.
    QVERIFY(dlg.OnSaveAs());
    QVERIFY(ReadAll(dlg.tableToSave).contains("Wave file name,"));
    Q_UNUSED(path);
}

QTEST_MAIN(TestDocumentSafety)
#include "test_document_safety.moc"
