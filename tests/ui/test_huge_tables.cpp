// Long lists and large tables in the window: the status line stays at three lines and keeps
// a bounded list however many warnings come, and a large table is read on a worker that
// shows that it is busy and can be cancelled.
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <string>

#include "DocumentController.h"
#include "StatusLine.h"
#include "TableEditor.h"
#include "TestableDlg.h"
#include "ToneTableModel.h"
#include "table/ToneTable.h"

namespace {

constexpr int kRunTimeoutMs = 120000;
constexpr int kLoadTimeoutMs = 120000;

// Returns the text of the window's QLabel named "status", which is what the user actually sees.
// Callers split it on newlines to count the shown lines.
QString ShownStatus(const CBrimsolDlg& dlg) {
    return dlg.findChild<QLabel*>("status")->text();
}

// Joins ToneTable::HeaderText for column indices 0 to kColumnCount-1 with commas and ends with a
// newline. Every table written below therefore starts with the header the table code itself
// produces.
std::string Header() {
    std::string text;
    for (int c = 0; c < brimsol::kColumnCount; ++c) {
        if (c > 0) text += ',';
        text += brimsol::ToneTable::HeaderText(c);
    }
    return text + '\n';
}

// `rows` voice rows, each naming `waveFile` (sine partials for "sine.wav").
bool WriteTable(const QString& path, int rows, const std::string& waveFile) {
    std::string text = Header();
    // Each row is the wave file name, "100", two empty fields, 100 + r % 5000, and "1". For
    // example, r = 7 with "sine.wav" gives `sine.wav,100,,,107,1`, and at r = 5000 the number
    // wraps back to 100.
    for (int r = 0; r < rows; ++r)
        text += waveFile + ",100,,," + std::to_string(100 + r % 5000) + ",1\n";
    // Succeeds only if the file opens and every byte is written, so a short write makes the
    // caller's QVERIFY fail instead of leaving a truncated table.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

}  // namespace

class TestHugeTables : public QObject {
    Q_OBJECT

private slots:
    // QTtest calls init before every test function. m_dir lives as long as the test object, so
    // files from earlier tests remain, and each test uses its own file or folder names.
    void init() {
        // Each test opens tables of its own; an unsaved change asks nothing.
        QVERIFY(m_dir.isValid());
    }

    void theStatusLineShowsThreeLinesAndKeepsABoundedList_data();
    void theStatusLineShowsThreeLinesAndKeepsABoundedList();
    void theWholeListIsOneKeyAway();
    void unreadableRowsOfMakeWaveFileGiveThreeLinesAndTheRestInTheBox();
    void tenThousandMissingFilesGiveThreeLinesAndABoundedList();
    void theStatusLineKeepsOneHeightAsLinesComeAndGo();
    void aLargeTableOpensOnAWorkerWithProgressAndCancelKeepsTheOldDocument();
    void anEditOfALargeTableIsAppliedAndUndone();

private:
    QTemporaryDir m_dir;
};

void TestHugeTables::theStatusLineShowsThreeLinesAndKeepsABoundedList_data() {
    // "lines" go through SetText, "appendedLines" go through Append as text, and "counted" is
    // Append's second argument: lines that are only counted, never stored.
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("appendedLines");
    QTest::addColumn<int>("counted");
    QTest::newRow("one line shows alone, without a button") << 1 << 0 << 0;
    QTest::newRow("three lines show whole") << 3 << 0 << 0;
    QTest::newRow("a fourth line hides behind 'and 1 more'") << 4 << 0 << 0;
    QTest::newRow("appended lines count with the first") << 2 << 30 << 0;
    QTest::newRow("ten thousand lines keep a few hundred") << 10000 << 0 << 0;
    // 5 + 0 + 29995 gives LineCount 30000 with only 5 lines kept. Append then receives an empty
    // text, which must add no line of its own.
    QTest::newRow("counted lines are shown in the number only") << 5 << 0 << 29995;
    // 1 + 50000 + 7 gives LineCount 50008, but only min(50001, kMaxKeptLines) texts are kept.
    QTest::newRow("a long appended list is cut at the cap") << 1 << 50000 << 7;
}

void TestHugeTables::theStatusLineShowsThreeLinesAndKeepsABoundedList() {
    QFETCH(int, lines);
    QFETCH(int, appendedLines);
    QFETCH(int, counted);
    StatusLine status;
    QStringList first;
    for (int i = 0; i < lines; ++i) first << QStringLiteral("line %1").arg(i + 1);
    status.SetText(first.join('\n'));
    // Append is called only when there is something to add, so the SetText-only rows test SetText
    // alone.
    if (appendedLines > 0 || counted > 0) {
        QStringList more;
        for (int i = 0; i < appendedLines; ++i) more << QStringLiteral("added %1").arg(i + 1);
        status.Append(more.join('\n'), counted);
    }
    // LineCount counts every line, including counted ones. KeptLines holds only real texts, capped
    // at kMaxKeptLines; the next three checks pin both rules.
    const int total = lines + appendedLines + counted;
    QCOMPARE(status.LineCount(), qsizetype(total));
    QVERIFY(status.KeptLines().size() <= StatusLine::kMaxKeptLines);
    QCOMPARE(status.KeptLines().size(),
             std::min<qsizetype>(lines + appendedLines, StatusLine::kMaxKeptLines));
    const QStringList shown = status.ShownText().split('\n');
    // The shown text is the first kShownLines lines, or fewer when fewer exist. Its first line is
    // always the first line given to SetText.
    QCOMPARE(shown.size(), std::min(total, StatusLine::kShownLines));
    QCOMPARE(shown.front(), QStringLiteral("line 1"));
    // The button names only the hidden lines: 4 lines give "and 1 more". The '&' makes Alt+A its
    // shortcut.
    if (total > StatusLine::kShownLines) {
        QVERIFY(!status.MoreButton()->isHidden());
        QCOMPARE(status.MoreButton()->text(),
                 QStringLiteral("&and %1 more").arg(total - StatusLine::kShownLines));
    } else {
        QVERIFY(status.MoreButton()->isHidden());
    }
    // A new text replaces the whole list.
    status.SetText(QStringLiteral("fresh"));
    QCOMPARE(status.LineCount(), qsizetype(1));
    QCOMPARE(status.ShownText(), QStringLiteral("fresh"));
    QVERIFY(status.MoreButton()->isHidden());
}

void TestHugeTables::theWholeListIsOneKeyAway() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    StatusLine* status = dlg.Status();
    QStringList lines;
    // Twelve lines leave nine hidden. The tooltip is checked at both ends of the hidden range,
    // warnings 4 and 12.
    for (int i = 0; i < 12; ++i) lines << QStringLiteral("warning %1").arg(i + 1);
    status->SetText(lines.join('\n'));
    QPushButton* more = status->MoreButton();
    QVERIFY(more->isVisible());
    QVERIFY(more->focusPolicy() & Qt::TabFocus);
    QVERIFY2(more->toolTip().contains("warning 4") && more->toolTip().contains("warning 12"),
             qPrintable(more->toolTip()));
    // Its Alt key, as every button has.
    QTest::keyClick(&dlg, Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(status->Details() != nullptr && status->Details()->isVisible());
    const QString listed =
        status->Details()->findChild<QPlainTextEdit*>("statusDetailsText")->toPlainText();
    // The box lists every line, including the three that are also shown.
    QCOMPARE(listed, lines.join('\n'));
    status->Details()->close();
    // Clears the modified flag before the dialog is destroyed at the end of the test.
    dlg.Document()->SetModified(false);
}

void TestHugeTables::unreadableRowsOfMakeWaveFileGiveThreeLinesAndTheRestInTheBox() {
    // 24 rows whose wave file is a text file: 24 warnings after "Wrote ...".
    const QString folder = m_dir.filePath("unreadable");
    QVERIFY(QDir().mkpath(folder));
    {
        // A text file named .wav, so every row that names it fails when its wave is read.
        QFile bad(folder + "/bad.wav");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a wave file\n");
    }
    const QString table = folder + "/t.csv";
    QVERIFY(WriteTable(table, 24, "bad.wav"));
    TestableDlg dlg;
    dlg.show();
    QVERIFY(dlg.OpenTableFile(table));
    // Opening does not read the wave files, so the table opens without warnings; the 24 warnings
    // come only from Make Wave File.
    QCOMPARE(dlg.warnings, QStringList());
    dlg.findChild<QLineEdit*>("duration")->setText("0.01");
    dlg.outputPath = folder + "/out.wav";
    dlg.playbackWorks = false;
    // The spy is created before the click so a quickly emitted MakeWaveFinished is still counted.
    QSignalSpy finished(&dlg, &CBrimsolDlg::MakeWaveFinished);
    QTest::mouseClick(dlg.findChild<QPushButton*>("makeWaveFile"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);

    const QStringList shown = ShownStatus(dlg).split('\n');
    QCOMPARE(shown.size(), StatusLine::kShownLines);
    QVERIFY2(shown.front().startsWith("Wrote"), qPrintable(shown.front()));
    StatusLine* status = dlg.Status();
    // At least 25 lines: "Wrote ..." plus one warning per row. The check uses ">=" so extra lines
    // don't fail it.
    QVERIFY2(status->LineCount() >= 25, qPrintable(QString::number(status->LineCount())));
    QVERIFY(status->MoreButton()->isVisible());
    QCOMPARE(status->MoreButton()->text(),
             QStringLiteral("&and %1 more").arg(status->LineCount() - StatusLine::kShownLines));
    // Every row's warning is in the box.
    QTest::mouseClick(status->MoreButton(), Qt::LeftButton);
    QTRY_VERIFY(status->Details() != nullptr && status->Details()->isVisible());
    const QString listed =
        status->Details()->findChild<QPlainTextEdit*>("statusDetailsText")->toPlainText();
    // The comma in "row N," keeps "row 1" from matching inside "row 12,".
    for (int row = 1; row <= 24; ++row)
        QVERIFY2(listed.contains(QStringLiteral("row %1,").arg(row)), qPrintable(listed));
    status->Details()->close();
}

void TestHugeTables::tenThousandMissingFilesGiveThreeLinesAndABoundedList() {
    const QString folder = m_dir.filePath("missing");
    QVERIFY(QDir().mkpath(folder));
    const QString table = folder + "/t.csv";
    QVERIFY(WriteTable(table, 10000, "gone.wav"));
    TestableDlg dlg;
    dlg.show();
    QVERIFY(dlg.OpenTableFile(table));
    // A large file may be read on the worker, so the test waits until loading has ended before
    // reading the model.
    QTRY_VERIFY(!dlg.Document()->IsLoading());
    QCOMPARE(dlg.warnings, QStringList());
    QCOMPARE(dlg.Model()->rowCount(), 10000);
    QVERIFY(dlg.Model()->IsMarkedMissing(10000, brimsol::kColWaveFile));

    const QStringList shown = ShownStatus(dlg).split('\n');
    QCOMPARE(shown.size(), StatusLine::kShownLines);
    QVERIFY2(shown[0].startsWith("Opened"), qPrintable(shown[0]));
    QVERIFY2(shown[1].startsWith("Missing files"), qPrintable(shown[1]));
    QCOMPARE(shown[2], QStringLiteral("row 1, \"Wave file name\": \"gone.wav\""));
    StatusLine* status = dlg.Status();
    // "Opened", the heading and one line for each of the 10,000 cells; a few hundred kept.
    QCOMPARE(status->LineCount(), qsizetype(10002));
    QVERIFY(status->KeptLines().size() <= StatusLine::kMaxKeptLines);
    QCOMPARE(status->MoreButton()->text(), QStringLiteral("&and 9999 more"));
    // Opens the box directly through ShowDetails rather than through the button.
    status->ShowDetails();
    const QString listed =
        status->Details()->findChild<QPlainTextEdit*>("statusDetailsText")->toPlainText();
    // Row 200 is within the kept lines, so it appears in the box.
    QVERIFY(listed.contains("row 200, \"Wave file name\": \"gone.wav\""));
    // The box ends with a count of the lines that were not kept: LineCount minus
    // KeptLines().size().
    QVERIFY2(listed.endsWith(QStringLiteral("... and %1 more not listed here")
                                 .arg(10002 - status->KeptLines().size())),
             qPrintable(listed.right(200)));
    status->Details()->close();
}

void TestHugeTables::theStatusLineKeepsOneHeightAsLinesComeAndGo() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QWidget* grid = dlg.Grid();
    StatusLine* status = dlg.Status();
    status->SetText(QStringLiteral("one"));
    // Lets the layout settle before the reference heights are measured. The loop repeats this
    // before each comparison.
    QApplication::processEvents();
    const int gridHeight = grid->height();
    const int statusHeight = status->height();
    // Covers growing, shrinking, far past the kept cap (300) and an empty text (0). Neither the
    // status line nor the grid may change height.
    for (int lines : {2, 3, 30, 1, 300, 0}) {
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("a line that is rather long %1").arg(i);
        status->SetText(text.join('\n'));
        QApplication::processEvents();
        QCOMPARE(status->height(), statusHeight);
        QCOMPARE(grid->height(), gridHeight);
    }
}

void TestHugeTables::aLargeTableOpensOnAWorkerWithProgressAndCancelKeepsTheOldDocument() {
    const QString small = m_dir.filePath("small.csv");
    QVERIFY(WriteTable(small, 3, "sine.wav"));
    const QString large = m_dir.filePath("large.csv");
    QVERIFY(WriteTable(large, 200000, "sine.wav"));
    // Checks that the file is large enough for DocumentController to read it in the background, so
    // the progress bar and Cancel appear.
    QVERIFY(QFileInfo(large).size() > DocumentController::kBackgroundReadBytes);

    TestableDlg dlg;
    dlg.show();
    QVERIFY(dlg.OpenTableFile(small));
    QCOMPARE(dlg.Model()->rowCount(), 3);
    const QString title = dlg.windowTitle();
    auto* progress = dlg.findChild<QProgressBar*>("openProgress");
    auto* cancel = dlg.findChild<QPushButton*>("cancelOpen");
    QVERIFY(progress != nullptr && cancel != nullptr);
    // The 3-row table opened without the worker, so no progress bar was left showing.
    QVERIFY(!progress->isVisible());

    QSignalSpy ended(dlg.Document(), &DocumentController::loadEnded);
    QVERIFY(dlg.OpenTableFile(large));
    // OpenTableFile returns while the worker is still reading.
    QVERIFY(dlg.Document()->IsLoading());
    QVERIFY(progress->isVisible());
    QVERIFY(cancel->isVisible());
    // The window answers while the worker reads: the old table is still there, unchanged
    // and not editable.
    QCOMPARE(dlg.Model()->rowCount(), 3);
    QVERIFY(!(dlg.Model()->flags(dlg.Model()->index(0, 1)) & Qt::ItemIsEditable));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Cancel ends the load at once: loadEnded has already fired, with false, without any waiting.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.front().front().toBool(), false);
    QVERIFY(!dlg.Document()->IsLoading());
    QVERIFY(!progress->isVisible());
    // Whatever the abandoned read gives later is dropped.
    QTest::qWait(1500);
    QCOMPARE(dlg.Model()->rowCount(), 3);
    QCOMPARE(dlg.TablePath(), QFileInfo(small).absoluteFilePath());
    QCOMPARE(dlg.windowTitle(), title);
    QVERIFY(!dlg.IsModified());
    // Editing is allowed again once the load has ended.
    QVERIFY(dlg.Model()->flags(dlg.Model()->index(0, 1)) & Qt::ItemIsEditable);

    // Not cancelled, it opens.
    ended.clear();
    QVERIFY(dlg.OpenTableFile(large));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kLoadTimeoutMs);
    // A load that ends with true means the new table replaced the old one.
    QCOMPARE(ended.front().front().toBool(), true);
    QCOMPARE(dlg.Model()->rowCount(), 200000);
    QCOMPARE(dlg.TablePath(), QFileInfo(large).absoluteFilePath());
    QVERIFY(!progress->isVisible());
    QVERIFY(ShownStatus(dlg).startsWith("Opened"));
    QCOMPARE(dlg.warnings, QStringList());
}

void TestHugeTables::anEditOfALargeTableIsAppliedAndUndone() {
    const QString large = m_dir.filePath("edited.csv");
    QVERIFY(WriteTable(large, 200000, "sine.wav"));
    TestableDlg dlg;
    dlg.show();
    QSignalSpy ended(dlg.Document(), &DocumentController::loadEnded);
    QVERIFY(dlg.OpenTableFile(large));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kLoadTimeoutMs);
    QCOMPARE(dlg.Model()->rowCount(), 200000);

    const int row = 150000;
    // The edit targets a row far down the 200,000-row table, in the main volume column.
    const QModelIndex cell = dlg.Model()->index(row, brimsol::kColMainVolume);
    dlg.Grid()->setCurrentIndex(cell);
    dlg.Grid()->scrollTo(cell);
    QVERIFY(dlg.Model()->setData(cell, QStringLiteral("1234")));
    QCOMPARE(dlg.Model()->Text(row, brimsol::kColMainVolume), std::string("1234"));
    // The row above must keep the value written by WriteTable, so the edit touched only its own
    // row.
    QCOMPARE(dlg.Model()->Text(row - 1, brimsol::kColMainVolume), std::string("100"));
    QVERIFY(dlg.IsModified());
    // The document (what Save and Make Wave File read) has it too.
    QCOMPARE(dlg.Document()->Document().Table().CellText(row + 1, brimsol::kColMainVolume),
             std::string("1234"));
    // Undo through the editor's stack must restore both the model and the document's table.
    dlg.Editor()->UndoStack()->undo();
    QCOMPARE(dlg.Model()->Text(row, brimsol::kColMainVolume), std::string("100"));
    QCOMPARE(dlg.Document()->Document().Table().CellText(row + 1, brimsol::kColMainVolume),
             std::string("100"));
    dlg.Document()->SetModified(false);
}

// QTEST_MAIN creates the application object and runs each private slot of TestHugeTables in turn.
QTEST_MAIN(TestHugeTables)
#include "test_huge_tables.moc"
