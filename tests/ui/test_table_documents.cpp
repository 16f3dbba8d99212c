// Open Table and Save Table: a saved table opens back unchanged, a table file that fails the
// cell checks is refused with its row and column and the grid stays as it was, and the
// unsaved-changes flag follows saving, opening and editing.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "TestableDlg.h"
#include "ToneTableModel.h"

namespace {

// Takes a table row numbered from 1, so table row 1 is model row 0. A refused cell ends the whole
// run through qFatal, so a fill that fails never reaches the later comparisons.
void SetCell(CBrimsolDlg& dlg, int tableRow, int column, const QString& text) {
    if (!dlg.Model()->setData(dlg.Model()->index(tableRow - 1, column), text, Qt::EditRole))
        qFatal("cell (%d, %d) refused %s", tableRow, column, qPrintable(text));
}

// WriteOnly empties a file that already exists, so a data row that reuses a name starts from
// nothing. The QFile closes when it goes out of scope, so the text is on disk before the caller
// opens it.
void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(text);
}

/// A table with a few rows and cells in every kind of column.
void FillTable(CBrimsolDlg& dlg, const QString& existingFile) {
    // This runs before any cell is set, so that table rows 2 and 3 exist for the SetCell calls
    // below. The reopened copy is later expected to hold three rows.
    dlg.Model()->OnCurrentRowChanged(1);  // three voice rows
    SetCell(dlg, 1, 1, "8000");
    SetCell(dlg, 1, 4, "440");
    SetCell(dlg, 1, 28, "12.5");
    SetCell(dlg, 1, 53, "6.283185307179586");
    // The wave file name is the full path of a file the caller has just written. Column 0 is the
    // "Wave file name" column, as the saved header shows.
    SetCell(dlg, 2, 0, existingFile);
    // SetCell aborts on a refusal, so each text here is one the model accepts in its column. The
    // round trip then checks that it comes back exactly as typed.
    SetCell(dlg, 2, 3, "Blank");
    SetCell(dlg, 2, 4, "1.2.3");
    SetCell(dlg, 3, 0, "sine.wav");
}

}  // namespace

class TestTableDocuments : public QObject {
    Q_OBJECT

private slots:
    // Recent files and the window's size go to a scratch settings file.
    void initTestCase() {
        // This runs before any dialog is built. clear() makes every run start with no recent files
        // and no saved window size.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }
    void aSavedTableOpensBackUnchanged_data();
    void aSavedTableOpensBackUnchanged();
    void aSavedTableHoldsAll54Columns();
    void aTableFileThatFailsTheChecksIsRefused_data();
    void aTableFileThatFailsTheChecksIsRefused();
    void openingAsksBeforeUnsavedEditsAreReplaced();
    void relativeWaveFileNamesResolveBesideTheTable();
    void aTableOfTheHeaderAloneOpensWithOneBlankRow();
    void anUnwritableTablePathIsReported();

private:
    // One temporary folder for the whole test object, removed when the object is destroyed. Files
    // that two tests or data rows could both touch either get their own names or are rewritten
    // before use.
    QTemporaryDir m_dir;
};

void TestTableDocuments::aSavedTableOpensBackUnchanged_data() {
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("through the buttons") << false;
    QTest::newRow("through Ctrl+S and Ctrl+O") << true;
}

void TestTableDocuments::aSavedTableOpensBackUnchanged() {
    QFETCH(bool, byShortcut);
    // The comma and the quotes in the name force the saver to quote and escape the cell, and the
    // reader to undo that. The file is written so that a check for its existence passes.
    const QString voice = m_dir.filePath("voice, \"quoted\".wav");
    WriteText(voice, "x");
    // Each data row saves to its own file, so the second row cannot open the first row's result.
    const QString path = m_dir.filePath(byShortcut ? "shortcut.csv" : "buttons.csv");

    TestableDlg saving;
    saving.show();
    QVERIFY(QTest::qWaitForWindowActive(&saving));
    FillTable(saving, voice);
    // The edits from FillTable must have set the unsaved-changes flag, otherwise the later check
    // that saving clears it would prove nothing.
    QVERIFY(saving.IsModified());
    saving.tableToSave = path;
    if (byShortcut)
        QTest::keyClick(saving.Grid(), Qt::Key_S, Qt::ControlModifier);
    else
        QTest::mouseClick(saving.findChild<QPushButton*>("saveTable"), Qt::LeftButton);
    // warnings collects every message the dialog raised. An empty list means the save produced no
    // complaint.
    QCOMPARE(saving.warnings, QStringList());
    QVERIFY(QFile::exists(path));
    QVERIFY(!saving.IsModified());
    // The status label must name the file in the platform's separators, for example backslashes on
    // Windows.
    QVERIFY(saving.findChild<QLabel*>("status")->text().contains(QDir::toNativeSeparators(path)));

    // A second, separate dialog opens the file, so the comparison cannot pass on state left over
    // in the dialog that saved it.
    TestableDlg opening;
    opening.show();
    QVERIFY(QTest::qWaitForWindowActive(&opening));
    opening.tableToOpen = path;
    if (byShortcut)
        QTest::keyClick(opening.Grid(), Qt::Key_O, Qt::ControlModifier);
    else
        QTest::mouseClick(opening.findChild<QPushButton*>("openTable"), Qt::LeftButton);
    QCOMPARE(opening.warnings, QStringList());
    // This compares the whole table, including every cell that was never set, not only the cells
    // filled above.
    QVERIFY(opening.Model()->Table() == saving.Model()->Table());
    QCOMPARE(opening.Model()->rowCount(), 3);
    // Model row 1 is table row 2. Its name, with the comma and quotes, must come back unchanged.
    QCOMPARE(opening.Model()->index(1, 0).data().toString(), voice);
    QVERIFY(!opening.IsModified());
    // A dialog with no edits opens without asking whether to save first.
    QCOMPARE(opening.saveAsked, 0);
}

// No cell is edited before saving, so the file shows the settings and table of a fresh dialog.
void TestTableDocuments::aSavedTableHoldsAll54Columns() {
    TestableDlg dlg;
    const QString path = m_dir.filePath("columns.csv");
    QVERIFY(dlg.SaveTableFile(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    // The settings come first, one record each; then the table.
    QCOMPARE(lines.mid(0, 4),
             (QList<QByteArray>{"Duration (in seconds),1", "Main Freq starts at harmonic N,1",
                                "Volume Adjust,1", "Play Wave File,yes"}));
    // Drops the four settings records; what remains is the header line followed by the rows.
    lines = lines.mid(4);
    QVERIFY(lines.size() >= 3);
    const QList<QByteArray> header = lines.at(0).split(',');
    // 54 columns: index 0 is "Wave file name" and index 53 is "phase 25".
    QCOMPARE(header.size(), 54);
    QCOMPARE(header.at(0), QByteArray("Wave file name"));
    QCOMPARE(header.at(53), QByteArray("phase 25"));
    QCOMPARE(lines.at(1).split(',').size(), 54);
    QCOMPARE(lines.at(1).split(',').at(0), QByteArray("sine.wav"));
    QCOMPARE(lines.at(2).split(',').at(0), QByteArray("blank"));
}

// Each data row is a file whose header names only some columns, plus the texts that the single
// warning must contain.
void TestTableDocuments::aTableFileThatFailsTheChecksIsRefused_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("named");
    const QByteArray header =
        "Wave file name,Main Volume,AM modulation,FM modulation,Main Frequency\n";
    QTest::newRow("a Main Frequency that is no number")
        << header + "sine.wav,1,,,440\nsine.wav,1,,,abc\n"
        << QStringList{"row 2", "Main Frequency"};
    QTest::newRow("a Main Volume at full scale") << header + "sine.wav,32767,,,440\n"
                                                 << QStringList{"row 1", "Main Volume"};
    QTest::newRow("a negative harmonic amplitude")
        << header.trimmed() + ",harmonic 2\nblank,1,,,440\nblank,1,,,440,-3\n"
        << QStringList{"row 2", "harmonic 2"};
}

void TestTableDocuments::aTableFileThatFailsTheChecksIsRefused() {
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, named);
    const QString path = m_dir.filePath("refused.csv");
    WriteText(path, contents);

    TestableDlg dlg;
    // This edit makes the grid differ from a fresh one and sets the modified flag, so both can be
    // checked as untouched after the refusal.
    SetCell(dlg, 1, 4, "523.25");
    const brimsol::ToneTable before = dlg.Model()->Table();
    // Discard answers the unsaved-changes question, so opening goes on to the cell checks instead
    // of stopping there.
    dlg.saveChoice = CBrimsolDlg::SaveChoice::Discard;
    dlg.tableToOpen = path;
    dlg.OnOpenTable();
    QCOMPARE(dlg.warnings.size(), 1);
    for (const QString& part : named)
        QVERIFY2(dlg.warnings.constFirst().contains(part), qPrintable(dlg.warnings.constFirst()));
    QVERIFY(dlg.Model()->Table() == before);
    QVERIFY(dlg.IsModified());
}

void TestTableDocuments::openingAsksBeforeUnsavedEditsAreReplaced() {
    const QString path = m_dir.filePath("other.csv");
    // The file's Main Volume, 77, differs from the edited 5, so the grid shows which table it
    // holds.
    WriteText(path, "Wave file name,Main Volume\nsine.wav,77\n");
    // The first pass answers Cancel and the second answers Discard, each in a fresh dialog.
    for (bool discard : {false, true}) {
        TestableDlg dlg;
        SetCell(dlg, 1, 1, "5");
        dlg.saveChoice =
            discard ? CBrimsolDlg::SaveChoice::Discard : CBrimsolDlg::SaveChoice::Cancel;
        dlg.tableToOpen = path;
        dlg.OnOpenTable();
        QCOMPARE(dlg.saveAsked, 1);
        QCOMPARE(dlg.Model()->index(0, 1).data().toString(), discard ? "77" : "5");
        // After Discard the opened file has no unsaved edits; after Cancel the edit is still there
        // and still unsaved.
        QCOMPARE(dlg.IsModified(), !discard);
    }
}

void TestTableDocuments::relativeWaveFileNamesResolveBesideTheTable() {
    // The table lives in its own folder, which differs from the current folder set below. A
    // relative name can therefore only resolve if it is looked up beside the table.
    QTemporaryDir tableFolder;
    WriteText(tableFolder.filePath("shape.wav"), "x");
    WriteText(tableFolder.filePath("other.wav"), "x");
    WriteText(tableFolder.filePath("beside.csv"), "Wave file name,Main Volume\nshape.wav,10\n");
    QVERIFY(QDir::setCurrent(m_dir.path()));  // started somewhere else
    TestableDlg dlg;
    QVERIFY(dlg.OpenTableFile(tableFolder.filePath("beside.csv")));
    QCOMPARE(dlg.warnings, QStringList());
    QCOMPARE(dlg.Model()->index(0, 0).data().toString(), QStringLiteral("shape.wav"));
    // IsMarkedMissing takes table rows, so row 1 here is model row 0.
    QVERIFY(!dlg.Model()->IsMarkedMissing(1, 0));
    // The current folder stays; an edited name is checked beside the table too.
    QCOMPARE(QDir::current(), QDir(m_dir.path()));
    // "other.wav" exists beside the table and is accepted. "beside-nothing.wav" has no file and is
    // refused.
    QVERIFY(dlg.Model()->setData(dlg.Model()->index(0, 2), "other.wav", Qt::EditRole));
    QVERIFY(!dlg.Model()->setData(dlg.Model()->index(0, 3), "beside-nothing.wav", Qt::EditRole));
}

void TestTableDocuments::aTableOfTheHeaderAloneOpensWithOneBlankRow() {
    // Only the header line, with no data rows.
    WriteText(m_dir.filePath("header.csv"), "Wave file name,Main Volume\n");
    TestableDlg dlg;
    QVERIFY(dlg.OpenTableFile(m_dir.filePath("header.csv")));
    QCOMPARE(dlg.Model()->rowCount(), 1);
    QCOMPARE(dlg.Model()->index(0, 0).data().toString(), QStringLiteral("blank"));
    QVERIFY(!dlg.IsModified());
}

void TestTableDocuments::anUnwritableTablePathIsReported() {
    TestableDlg dlg;
    SetCell(dlg, 1, 1, "5");
    // The folder is never created, so the write must fail.
    const QString path = m_dir.filePath("no-such-folder/table.csv");
    dlg.tableToSave = path;
    dlg.OnSave();
    QCOMPARE(dlg.warnings.size(), 1);
    QVERIFY2(dlg.warnings.constFirst().contains(path), qPrintable(dlg.warnings.constFirst()));
    // A failed save leaves the edit unsaved and writes no file.
    QVERIFY(dlg.IsModified());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestTableDocuments)
#include "test_table_documents.moc"
