// The grid edited as a spreadsheet: every Edit action changes exactly the cells it should,
// one undo step puts every cell back and redo makes the change again; pasted and dropped
// texts pass their column's check or leave the old text, and the status text counts them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

#include "TableEditor.h"
#include "ToneTableModel.h"
#include "table/ToneTable.h"

using brimsol::ToneTable;

namespace {

/// A window with the grid and its editor, as the dialog builds them.
struct Harness {
    // window is declared first because the members after it use &window in their initializers. The
    // model, grid and editor are its children and are deleted with it.
    QWidget window;
    ToneTableModel* model = new ToneTableModel(&window);
    QTableView* grid = new QTableView(&window);
    TableEditor* editor = nullptr;
    // The last text the editor sent through statusText.
    QString status;
    QString chosenFile;  // the answer of the wave file chooser
    // How many times the wave file chooser was called.
    int chooserAsked = 0;

    Harness() {
        // setModel comes before the editor is made, because the view creates its selection model
        // in setModel. Select and the tests use that selection model.
        grid->setModel(model);
        // AnyKeyPressed lets a typed character open the cell editor, which the "typing a number"
        // case relies on.
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        editor = new TableEditor(grid, model, &window);
        QObject::connect(editor, &TableEditor::statusText,
                         [this](const QString& text) { status = text; });
        // The chooser returns chosenFile. An empty text stands for a cancelled dialog, as the
        // choose test shows.
        editor->SetWaveFileChooser([this](const QString&) {
            ++chooserAsked;
            return chosenFile;
        });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        // Large enough that the cells and header sections the drop and header tests aim at lie
        // inside the viewport.
        window.resize(900, 500);
    }

    bool Show() {
        window.show();
        // Key sequences are only delivered once the window is active. This returns false if it
        // never becomes active.
        if (!QTest::qWaitForWindowActive(&window)) return false;
        // The grid gets the focus so that the key sequences sent to it reach its shortcuts.
        grid->setFocus();
        return true;
    }

    /// View rows 0..3 are voices "sine.wav" with Main Volume 1..4 and Main Frequency 110..440;
    /// view row 4 is "blank".
    void Fill() {
        // Six table rows give five view rows, because view row r is table row r + 1.
        ToneTable table;
        table.SetRowCount(6);
        for (int row = 1; row <= 4; ++row) {
            table.SetCellText(row, brimsol::kColWaveFile, "sine.wav");
            table.SetCellText(row, brimsol::kColMainVolume, std::to_string(row));
            // Frequencies 110, 220, 330 and 440 for table rows 1 to 4.
            table.SetCellText(row, brimsol::kColMainFrequency, std::to_string(110 * row));
        }
        // Table row 5 (view row 4) keeps every cell empty except its file name, "blank".
        table.SetCellText(5, brimsol::kColWaveFile, "blank");
        // SetTable replaces the whole table and empties the undo history, as the "new history"
        // test shows, so Fill leaves no undo step behind.
        model->SetTable(table);
    }

    /// Selects view rows top..bottom, columns left..right, the current cell at top-left.
    void Select(int top, int left, int bottom, int right) {
        const QModelIndex topLeft = model->index(top, left);
        // NoUpdate moves the current cell without touching the selection. ClearAndSelect then
        // replaces the selection with the rectangle.
        grid->selectionModel()->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
        grid->selectionModel()->select(QItemSelection(topLeft, model->index(bottom, right)),
                                       QItemSelectionModel::ClearAndSelect);
    }

    // Looks the action up by its objectName. qFatal does not return, so a renamed action stops the
    // run instead of yielding null.
    QAction* Action(const char* name) const {
        for (QAction* action : editor->Actions())
            if (action->objectName() == QLatin1String(name)) return action;
        qFatal("no action %s", name);
    }
};

/// The first cell in which two tables differ, or an empty text when they are equal.
QString Difference(const ToneTable& actual, const ToneTable& expected) {
    // Row counts are compared first, so the loop below never reads a row that one table lacks.
    if (actual.RowCount() != expected.RowCount())
        return QStringLiteral("%1 rows instead of %2")
            .arg(actual.RowCount())
            .arg(expected.RowCount());
    // Starts at table row 0, which the view does not show, so that row is compared as well.
    for (int row = 0; row < actual.RowCount(); ++row) {
        for (int column = 0; column < brimsol::kColumnCount; ++column) {
            if (actual.CellText(row, column) != expected.CellText(row, column)) {
                return QStringLiteral("cell (%1, %2) holds \"%3\" instead of \"%4\"")
                    .arg(row)
                    .arg(column)
                    .arg(QString::fromStdString(actual.CellText(row, column)),
                         QString::fromStdString(expected.CellText(row, column)));
            }
        }
    }
    // An empty text means the tables are equal; tests compare the result with QString().
    return {};
}

void SetClipboardText(const QString& text) {
    QApplication::clipboard()->setText(text);
}

/// One Edit action: what is selected, how the action is given, and how the table changes.
struct ActionCase {
    // Runs before the "before" snapshot, so a selection that grows the table is not counted as the
    // action's change.
    std::function<void(Harness&)> prepare;
    std::function<void(Harness&)> act;
    std::function<void(ToneTable&)> expect;  // applied to the table as it was before
};

// Sends the keys to the grid, so they reach the shortcuts reachable from the grid.
std::function<void(Harness&)> Keys(QKeySequence keys) {
    return [keys](Harness& h) { QTest::keySequence(h.grid, keys); };
}

std::function<void(Harness&)> Trigger(const char* name) {
    return [name](Harness& h) { h.Action(name)->trigger(); };
}

std::function<void(Harness&)> Select(int top, int left, int bottom, int right) {
    return [=](Harness& h) { h.Select(top, left, bottom, right); };
}

// Table rows are view rows + 1.
void SetRowVolumes(ToneTable& t, std::vector<std::string> volumes) {
    // Each volume sets three cells of one table row. A number n gives volume n, frequency 110*n
    // and "sine.wav"; for example "3" gives "330". An empty entry gives empty cells and "blank".
    // Rows past the list keep their text.
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        t.SetCellText(row, brimsol::kColMainVolume, volumes[i]);
        t.SetCellText(row, brimsol::kColMainFrequency,
                      volumes[i].empty() ? "" : std::to_string(110 * std::stoi(volumes[i])));
        t.SetCellText(row, brimsol::kColWaveFile, volumes[i].empty() ? "blank" : "sine.wav");
    }
}

// A function-local static, so that the data function can fill it and the test function can read it
// later. The test data itself holds only the index.
std::vector<ActionCase>& Cases() {
    static std::vector<ActionCase> cases;
    return cases;
}

// Returns the position of the case just added, which becomes the data row's index.
int AddCase(ActionCase c) {
    Cases().push_back(std::move(c));
    return static_cast<int>(Cases().size()) - 1;
}

}  // namespace

class TestTableEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void eachActionChangesTheCellsAndOneUndoPutsThemBack_data();
    void eachActionChangesTheCellsAndOneUndoPutsThemBack();
    void aSpreadsheetCsvBlockPastesWithItsRejectedCellsCounted();
    void csvClipboardTextAloneIsPastedToo();
    void copyOffersTabSeparatedTextAndCsv();
    void aCopiedHeaderRowIsLeftOutOfThePaste();
    void cellsBeyondTheLastColumnAreLeftOutAndCounted();
    void clearKeepsTheCellsThatTakeNoEmptyTextAndSaysSo();
    void aWaveFileDroppedOnAFileCellIsNamedRelativeToTheTableFolder_data();
    void aWaveFileDroppedOnAFileCellIsNamedRelativeToTheTableFolder();
    void aDropOutsideAFileCellOrOfAnotherFileIsRefused();
    void chooseWaveFileIsOnlyOfferedOnFileCells();
    void deletingEveryRowLeavesOneBlankRow();
    void nothingChangesWhileTheTableIsLocked();
    void openingAnotherTableStartsANewHistory();
    void aMissingFileMarkStaysWithItsRowThroughRowCommands();
    void rangesAreSelectedByHeadersShiftArrowsAndCtrlA();

private:
    QTemporaryDir m_dir;
};

void TestTableEditor::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Files the tests create through QDir::current, such as chosen.wav, notes.txt and drop.wav,
    // land in the temporary folder.
    QDir::setCurrent(m_dir.path());
}

void TestTableEditor::eachActionChangesTheCellsAndOneUndoPutsThemBack_data() {
    using brimsol::kColMainFrequency;
    using brimsol::kColMainVolume;
    using brimsol::kColWaveFile;
    QTest::addColumn<int>("index");
    // Adds a data row that carries only the index of the stored case.
    const auto row = [](const char* name, ActionCase c) { QTest::newRow(name) << AddCase(c); };

    row("typing a number into a cell",
        {Select(1, kColMainVolume, 1, kColMainVolume),
         [](Harness& h) {
             QTest::keyClick(h.grid, '2');  // opens the cell editor, which takes the rest
             // The cell editor opened by the first key now has the focus and receives the rest of
             // the digits.
             QTest::keyClicks(QApplication::focusWidget(), "50");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         [](ToneTable& t) { t.SetCellText(2, kColMainVolume, "250"); }});
    row("Delete empties the cells that take an empty text",
        {Select(0, kColMainVolume, 1, kColMainFrequency), Keys(QKeySequence(Qt::Key_Delete)),
         [](ToneTable& t) {
             // Main Frequency takes no empty text and keeps its own.
             t.SetCellText(1, kColMainVolume, "");
             t.SetCellText(2, kColMainVolume, "");
         }});
    row("Ctrl+X cuts the selection", {Select(2, kColMainVolume, 3, kColMainVolume),
                                      Keys(QKeySequence(Qt::CTRL | Qt::Key_X)), [](ToneTable& t) {
                                          // View rows 2 and 3 are table rows 3 and 4.
                                          t.SetCellText(3, kColMainVolume, "");
                                          t.SetCellText(4, kColMainVolume, "");
                                      }});
    row("Ctrl+V pastes a block at the current cell",
        {[](Harness& h) {
             // The three tabs step over AM and FM modulation, whose cells are already empty, so
             // only volume and frequency change. Pasted at view row 1, the block fills table rows
             // 2 and 3.
             SetClipboardText("10\t\t\t220.5\r\n20\t\t\t330\r\n");
             h.Select(1, kColMainVolume, 1, kColMainVolume);
         },
         Keys(QKeySequence(Qt::CTRL | Qt::Key_V)),
         [](ToneTable& t) {
             t.SetCellText(2, kColMainVolume, "10");
             t.SetCellText(2, kColMainFrequency, "220.5");
             t.SetCellText(3, kColMainVolume, "20");
             t.SetCellText(3, kColMainFrequency, "330");
         }});
    row("Shift+Insert pastes too", {[](Harness& h) {
                                        SetClipboardText("77");
                                        h.Select(0, kColMainVolume, 0, kColMainVolume);
                                    },
                                    Keys(QKeySequence(Qt::SHIFT | Qt::Key_Insert)),
                                    [](ToneTable& t) { t.SetCellText(1, kColMainVolume, "77"); }});
    row("a single copied value fills the selected range",
        {[](Harness& h) {
             // The trailing CRLF still leaves a single value. The range spans columns Main Volume
             // to Main Frequency, including AM and FM modulation. Those two keep their empty text,
             // as the expectation shows, so only volume and frequency become "5" in table rows 1
             // to 3.
             SetClipboardText("5\r\n");
             h.Select(0, kColMainVolume, 2, kColMainFrequency);
         },
         Keys(QKeySequence(Qt::CTRL | Qt::Key_V)),
         [](ToneTable& t) {
             for (int r = 1; r <= 3; ++r) {
                 t.SetCellText(r, kColMainVolume, "5");
                 t.SetCellText(r, kColMainFrequency, "5");
             }
         }});
    row("a paste below the last row grows the table by blank rows",
        {[](Harness& h) {
             SetClipboardText("sine.wav\t9\r\n\t8\r\nsine.wav\t7\r\n");
             h.Select(4, kColWaveFile, 4, kColWaveFile);
         },
         Keys(QKeySequence(Qt::CTRL | Qt::Key_V)),
         [](ToneTable& t) {
             // Three rows pasted from view row 4 reach table row 7, so the expected table has 8
             // rows.
             t.SetRowCount(8);
             t.SetCellText(5, kColWaveFile, "sine.wav");
             t.SetCellText(5, kColMainVolume, "9");
             t.SetCellText(6, kColWaveFile, "blank");  // an empty file name is refused
             t.SetCellText(6, kColMainVolume, "8");
             t.SetCellText(7, kColWaveFile, "sine.wav");
             t.SetCellText(7, kColMainVolume, "7");
         }});
    // Each column's top cell, in view row 0, is copied into view rows 1 and 2. AM and FM
    // modulation start empty and stay empty.
    row("Ctrl+D fills each column down from its top cell",
        {Select(0, kColMainVolume, 2, kColMainFrequency), Keys(QKeySequence(Qt::CTRL | Qt::Key_D)),
         [](ToneTable& t) {
             for (int r = 2; r <= 3; ++r) {
                 t.SetCellText(r, kColMainVolume, "1");
                 t.SetCellText(r, kColMainFrequency, "110");
             }
         }});
    // With one row selected, view row 2 takes the volume "2" from view row 1.
    row("Ctrl+D on one row copies the row above",
        {Select(2, kColMainVolume, 2, kColMainVolume), Keys(QKeySequence(Qt::CTRL | Qt::Key_D)),
         [](ToneTable& t) { t.SetCellText(3, kColMainVolume, "2"); }});
    // Two selected rows bring two blank rows above view row 1. The volumes become 1, blank, blank,
    // 2, 3, 4, and the original blank row, making 8 table rows.
    row("Insert Row Above puts as many blank rows as are selected",
        {Select(1, kColMainVolume, 2, kColMainVolume), Trigger("insertRowAboveAction"),
         [](ToneTable& t) {
             t.SetRowCount(8);
             SetRowVolumes(t, {"1", "", "", "2", "3", "4", ""});
         }});
    // One blank row after view row 3, making 7 table rows.
    row("Insert Row Below puts a blank row after the selection",
        {Select(3, kColMainVolume, 3, kColMainVolume), Trigger("insertRowBelowAction"),
         [](ToneTable& t) {
             t.SetRowCount(7);
             SetRowVolumes(t, {"1", "2", "3", "4", "", ""});
         }});
    row("Ctrl+- deletes every row that holds a selected cell",
        {[](Harness& h) {
             h.Select(0, kColMainVolume, 0, kColMainVolume);
             // Adds view row 2 at column 7 to the selection. Whole rows 0 and 2 are deleted even
             // though their selected cells lie in different columns, leaving 2, 4 and the blank
             // row.
             h.grid->selectionModel()->select(h.model->index(2, 7), QItemSelectionModel::Select);
         },
         Keys(QKeySequence(Qt::CTRL | Qt::Key_Minus)),
         [](ToneTable& t) {
             t.SetRowCount(4);
             SetRowVolumes(t, {"2", "4", ""});
         }});
    // The block of view rows 1 and 2 moves above view row 0, giving 2, 3, 1, 4.
    row("Alt+Up moves the selected rows up",
        {Select(1, kColMainVolume, 2, kColMainVolume), Keys(QKeySequence(Qt::ALT | Qt::Key_Up)),
         [](ToneTable& t) {
             SetRowVolumes(t, {"2", "3", "1", "4", ""});
         }});
    row("Alt+Down moves the selected row down",
        {Select(0, kColMainVolume, 0, kColMainVolume), Keys(QKeySequence(Qt::ALT | Qt::Key_Down)),
         [](ToneTable& t) {
             SetRowVolumes(t, {"2", "1", "3", "4", ""});
         }});
    // Copies of view rows 1 and 2 are placed right after them: 1, 2, 3, 2, 3, 4.
    row("Duplicate Row copies the selected rows below them",
        {Select(1, kColMainVolume, 2, kColMainVolume), Trigger("duplicateRowAction"),
         [](ToneTable& t) {
             t.SetRowCount(8);
             SetRowVolumes(t, {"1", "2", "3", "2", "3", "4", ""});
         }});
    row("Choose Wave File puts the chosen file's name in the cell",
        {[](Harness& h) {
             // The file is created in the current folder, and the cell is expected to hold only
             // its name, "chosen.wav", not the full path held in chosenFile.
             QFile file(QDir::current().filePath("chosen.wav"));
             QVERIFY(file.open(QIODevice::WriteOnly));
             h.chosenFile = file.fileName();
             h.Select(3, kColWaveFile, 3, kColWaveFile);
         },
         Trigger("chooseWaveFileAction"),
         [](ToneTable& t) { t.SetCellText(4, kColWaveFile, "chosen.wav"); }});
}

void TestTableEditor::eachActionChangesTheCellsAndOneUndoPutsThemBack() {
    QFETCH(int, index);
    // The case is fetched by the index stored in the data row.
    const ActionCase& c = Cases()[static_cast<std::size_t>(index)];
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    c.prepare(h);
    // Moving the current cell into the last row grows the table; that is no edit.
    const ToneTable before = h.model->Table();
    ToneTable expected = before;
    c.expect(expected);

    c.act(h);
    // Waits until the step shows up, and requires that each action made exactly one undo step.
    QTRY_COMPARE(h.editor->UndoStack()->count(), 1);
    QCOMPARE(Difference(h.model->Table(), expected), QString());
    // The step's text is kept to check the undo and redo status lines.
    const QString step = h.editor->UndoStack()->undoText();

    QTest::keySequence(h.grid, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(Difference(h.model->Table(), before), QString());
    QCOMPARE(h.status, QString("Undone: %1.").arg(step));  // not what the step itself said
    // Ctrl+Y redoes; later Ctrl+Shift+Z must redo as well.
    QTest::keySequence(h.grid, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(Difference(h.model->Table(), expected), QString());
    QCOMPARE(h.status, QString("Redone: %1.").arg(step));
    QTest::keySequence(h.grid, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(Difference(h.model->Table(), before), QString());
    QTest::keySequence(h.grid, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(Difference(h.model->Table(), expected), QString());
    // Undoing and redoing add no steps; there is still exactly one.
    QCOMPARE(h.editor->UndoStack()->count(), 1);
}

void TestTableEditor::aSpreadsheetCsvBlockPastesWithItsRejectedCellsCounted() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    // Three rows as a spreadsheet puts them on the clipboard from a CSV file: tabs, CRLF, a
    // cell holding a tab quoted. Columns: wave file, Main Volume, AM, FM, Main Frequency.
    SetClipboardText(
        "sine.wav\t1000\t\t\t261.63\r\n"
        "blank\t\"12\t5\"\t\t\t-440\r\n"
        "SINE.WAV\t32767\tBlank\t\t50000\r\n");
    // The block is pasted from view row 0, in the wave file column.
    h.Select(0, brimsol::kColWaveFile, 0, brimsol::kColWaveFile);
    const ToneTable before = h.model->Table();
    QTest::keySequence(h.grid, QKeySequence::Paste);

    // Row 1 is accepted whole. Row 2 keeps only "blank", and row 3 keeps "SINE.WAV" and "Blank" in
    // AM modulation. Cells refused by their column keep their old text.
    ToneTable expected = before;
    expected.SetCellText(1, brimsol::kColMainVolume, "1000");
    expected.SetCellText(1, brimsol::kColMainFrequency, "261.63");
    expected.SetCellText(2, brimsol::kColWaveFile, "blank");
    expected.SetCellText(3, brimsol::kColWaveFile, "SINE.WAV");
    expected.SetCellText(3, brimsol::kColAmModulation, "Blank");
    QCOMPARE(Difference(h.model->Table(), expected), QString());
    // Rejected: "12<tab>5" and "-440" in row 2, 32767 and 50000 in row 3.
    QVERIFY2(h.status.contains("4 cells were rejected"), qPrintable(h.status));
    // The status names a rejected cell by its table row and column title.
    QVERIFY2(h.status.contains("row 2 \"Main Volume\""), qPrintable(h.status));
    // The tab inside the cell shows as an escape, not as a gap in the status line.
    QVERIFY2(h.status.contains("\"12\\x095\""), qPrintable(h.status));

    QTest::keySequence(h.grid, QKeySequence::Undo);
    QCOMPARE(Difference(h.model->Table(), before), QString());
}

void TestTableEditor::csvClipboardTextAloneIsPastedToo() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    // Only the text/csv format is set, with no plain text.
    QMimeData data;
    data.setData("text/csv", "\"3,5\",7\r\n");
    h.Select(0, brimsol::kColMainVolume, 0, brimsol::kColMainVolume);
    h.editor->PasteMimeData(&data);
    // The quoted "3,5" is one cell, whose comma is not a separator.
    QCOMPARE(h.model->Text(0, brimsol::kColMainVolume), std::string("1"));  // "3,5" refused
    QCOMPARE(h.model->Text(0, brimsol::kColAmModulation), std::string());   // "7" refused
    QVERIFY2(h.status.contains("2 cells were rejected"), qPrintable(h.status));
    // The same mime object is reused with LF line endings and empty middle fields, and this time
    // both numbers are accepted.
    data.setData("text/csv", "8,,,440\n");
    h.editor->PasteMimeData(&data);
    QCOMPARE(h.model->Text(0, brimsol::kColMainVolume), std::string("8"));
    QCOMPARE(h.model->Text(0, brimsol::kColMainFrequency), std::string("440"));
}

void TestTableEditor::copyOffersTabSeparatedTextAndCsv() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    // Sets "1.5" so that a non-integer volume goes through the copy and paste.
    h.model->SetCellTexts({{0, brimsol::kColMainVolume, "1.5"}});
    h.Select(0, brimsol::kColWaveFile, 1, brimsol::kColMainVolume);
    QTest::keySequence(h.grid, QKeySequence::Copy);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    // Plain text separates cells with tabs and rows with CRLF; the CSV form uses commas.
    QCOMPARE(data->text(), QString("sine.wav\t1.5\r\nsine.wav\t2\r\n"));
    QCOMPARE(data->data("text/csv"), QByteArray("sine.wav,1.5\r\nsine.wav,2\r\n"));
    // Copying changes nothing, so it makes no undo step.
    QCOMPARE(h.editor->UndoStack()->count(), 0);

    // Pasted back elsewhere, the block lands unchanged.
    h.Select(2, brimsol::kColWaveFile, 2, brimsol::kColWaveFile);
    QTest::keySequence(h.grid, QKeySequence::Paste);
    // The 2 by 2 block lands in view rows 2 and 3.
    QCOMPARE(h.model->Text(2, brimsol::kColMainVolume), std::string("1.5"));
    QCOMPARE(h.model->Text(3, brimsol::kColMainVolume), std::string("2"));
}

void TestTableEditor::aCopiedHeaderRowIsLeftOutOfThePaste() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    SetClipboardText("Main Volume\tAM modulation\r\n42\t\r\n");
    h.Select(0, brimsol::kColMainVolume, 0, brimsol::kColMainVolume);
    h.editor->Paste();
    QCOMPARE(h.model->Text(0, brimsol::kColMainVolume), std::string("42"));
    // View row 1 keeps "2", so the header line took no row of its own.
    QCOMPARE(h.model->Text(1, brimsol::kColMainVolume), std::string("2"));
    QVERIFY2(h.status.contains("header row was left out"), qPrintable(h.status));
}

void TestTableEditor::cellsBeyondTheLastColumnAreLeftOutAndCounted() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    SetClipboardText("1\t2\t3\r\n");
    // Pasting at the last column: "1" lands there and "2" and "3" have nowhere to go.
    h.Select(0, brimsol::kColumnCount - 1, 0, brimsol::kColumnCount - 1);
    h.editor->Paste();
    QCOMPARE(h.model->Text(0, brimsol::kColumnCount - 1), std::string("1"));
    QVERIFY2(h.status.contains("2 cells beyond the last column"), qPrintable(h.status));
}

void TestTableEditor::clearKeepsTheCellsThatTakeNoEmptyTextAndSaysSo() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    // A 2 by 2 block over the wave file and Main Volume columns. The file names take no empty text
    // and are kept; the two volumes are emptied.
    h.Select(0, brimsol::kColWaveFile, 1, brimsol::kColMainVolume);
    QTest::keyClick(h.grid, Qt::Key_Delete);
    QCOMPARE(h.model->Text(0, brimsol::kColWaveFile), std::string("sine.wav"));
    QCOMPARE(h.model->Text(1, brimsol::kColWaveFile), std::string("sine.wav"));
    QCOMPARE(h.model->Text(0, brimsol::kColMainVolume), std::string());
    QVERIFY2(h.status.contains("Cleared 2 cells"), qPrintable(h.status));
    QVERIFY2(h.status.contains("2 cells kept their text: \"Wave file name\""),
             qPrintable(h.status));
}

void TestTableEditor::aWaveFileDroppedOnAFileCellIsNamedRelativeToTheTableFolder_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expectedName");
    // Each name is given relative to the table folder and must come back exactly so, keeping the
    // extension's case and any "..".
    QTest::newRow("a file beside the table") << "beside.wav"
                                             << "beside.wav";
    QTest::newRow("a file in a folder below") << "sounds/below.WAV"
                                              << "sounds/below.WAV";
    QTest::newRow("a file in a neighbouring folder") << "../other/near.wav"
                                                     << "../other/near.wav";
}

void TestTableEditor::aWaveFileDroppedOnAFileCellIsNamedRelativeToTheTableFolder() {
    QFETCH(QString, file);
    QFETCH(QString, expectedName);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath("table");
    QVERIFY(QDir().mkpath(folder + "/sounds") && QDir().mkpath(root.filePath("other")));
    // cleanPath resolves "..", so "../other/near.wav" names a file in the "other" folder created
    // above.
    const QString path = QDir::cleanPath(folder + "/" + file);
    QFile wave(path);
    QVERIFY(wave.open(QIODevice::WriteOnly));
    // Closing leaves an empty file on disk for the drop.
    wave.close();
    // The table's folder is the current folder, against which the cell check resolves names.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);

    Harness h;
    // The folder that dropped names are made relative to.
    h.editor->SetTableFolder([folder] { return folder; });
    QVERIFY(h.Show());
    h.Fill();
    const ToneTable before = h.model->Table();
    // View row 1 in the FM modulation column, which is table row 2.
    const QModelIndex target = h.model->index(1, brimsol::kColFmModulation);
    // The centre in viewport coordinates, matching the viewport that receives the events.
    const QPoint at = h.grid->visualRect(target).center();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});

    // Enter, move and drop are sent in the order of a real drag, and each one must be accepted.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.grid->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.grid->viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.grid->viewport(), &drop);
    QVERIFY(drop.isAccepted());

    ToneTable expected = before;
    expected.SetCellText(2, brimsol::kColFmModulation, expectedName.toStdString());
    QCOMPARE(Difference(h.model->Table(), expected), QString());
    h.editor->Undo();
    QCOMPARE(Difference(h.model->Table(), before), QString());
    // Puts the current folder back for the tests that follow.
    QDir::setCurrent(previous);
}

void TestTableEditor::aDropOutsideAFileCellOrOfAnotherFileIsRefused() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    QFile text(QDir::current().filePath("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    QFile wave(QDir::current().filePath("drop.wav"));
    QVERIFY(wave.open(QIODevice::WriteOnly));
    const ToneTable before = h.model->Table();

    QMimeData textOnly;
    textOnly.setUrls({QUrl::fromLocalFile(text.fileName())});
    // A text file is refused even on the wave file column, both by a direct call and on drag
    // enter.
    QVERIFY(!h.editor->DropWaveFiles(h.model->index(0, brimsol::kColWaveFile), textOnly.urls()));
    QDragEnterEvent enter(h.grid->visualRect(h.model->index(0, 0)).center(), Qt::CopyAction,
                          &textOnly, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.grid->viewport(), &enter);
    QVERIFY(!enter.isAccepted());

    QMimeData waveData;
    waveData.setUrls({QUrl::fromLocalFile(wave.fileName())});
    // A wave file aimed at a Main Volume cell is refused both on drag move and by a direct call.
    const QPoint onNumber = h.grid->visualRect(h.model->index(0, brimsol::kColMainVolume)).center();
    QDragMoveEvent move(onNumber, Qt::CopyAction, &waveData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.grid->viewport(), &move);
    QVERIFY(!move.isAccepted());
    QVERIFY(!h.editor->DropWaveFiles(h.model->index(0, brimsol::kColMainVolume), waveData.urls()));
    QCOMPARE(Difference(h.model->Table(), before), QString());
    // Neither refusal changed the table or made an undo step.
    QCOMPARE(h.editor->UndoStack()->count(), 0);
}

void TestTableEditor::chooseWaveFileIsOnlyOfferedOnFileCells() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    QAction* choose = h.Action("chooseWaveFileAction");
    h.Select(0, brimsol::kColMainVolume, 0, brimsol::kColMainVolume);
    // The action is enabled according to the current cell's column: off on Main Volume, on in AM
    // modulation.
    QVERIFY(!choose->isEnabled());
    h.Select(0, brimsol::kColAmModulation, 0, brimsol::kColAmModulation);
    QVERIFY(choose->isEnabled());
    // A cancelled dialog changes nothing.
    h.chosenFile.clear();
    choose->trigger();
    // The chooser was asked once, and its empty answer made no step.
    QCOMPARE(h.chooserAsked, 1);
    QCOMPARE(h.editor->UndoStack()->count(), 0);
    QVERIFY(h.grid->actions().contains(choose));  // in the grid's context menu
    // With ActionsContextMenu, the grid's actions form its right-click menu.
    QCOMPARE(h.grid->contextMenuPolicy(), Qt::ActionsContextMenu);
}

void TestTableEditor::deletingEveryRowLeavesOneBlankRow() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    const ToneTable before = h.model->Table();
    // Ctrl+A selects every row before they are all deleted.
    QTest::keySequence(h.grid, QKeySequence(Qt::CTRL | Qt::Key_A));
    h.editor->DeleteRows();
    // Table row 0 plus one blank row, so one view row remains.
    ToneTable expected;
    expected.SetRowCount(2);
    expected.SetCellText(1, brimsol::kColWaveFile, "blank");
    QCOMPARE(Difference(h.model->Table(), expected), QString());
    h.editor->Undo();
    QCOMPARE(Difference(h.model->Table(), before), QString());
}

void TestTableEditor::nothingChangesWhileTheTableIsLocked() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    h.Select(0, brimsol::kColMainVolume, 1, brimsol::kColMainVolume);
    // Clearing before the lock leaves one undo step, so the locked undoAction has something it
    // could undo.
    h.editor->Clear();
    h.model->SetLocked(true);
    const ToneTable before = h.model->Table();
    SetClipboardText("9");
    for (const char* name : {"pasteAction", "clearAction", "fillDownAction", "undoAction",
                             "deleteRowsAction", "moveRowDownAction", "duplicateRowAction"})
        h.Action(name)->trigger();
    QCOMPARE(Difference(h.model->Table(), before), QString());
    // The status must say that the table cannot change.
    QVERIFY2(h.status.contains("cannot change"), qPrintable(h.status));
    h.model->SetLocked(false);
}

void TestTableEditor::openingAnotherTableStartsANewHistory() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    h.Select(0, brimsol::kColMainVolume, 0, brimsol::kColMainVolume);
    h.editor->Clear();
    QCOMPARE(h.editor->UndoStack()->count(), 1);
    h.model->SetTable(ToneTable());
    // Replacing the table emptied the undo history.
    QCOMPARE(h.editor->UndoStack()->count(), 0);
}

void TestTableEditor::aMissingFileMarkStaysWithItsRowThroughRowCommands() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    // Table row 3 (view row 2, Main Volume 3) names a file that is gone.
    h.model->MarkMissingFile(3, brimsol::kColAmModulation, "gone");
    // Reports the Main Volume of each marked row. Text takes view rows, hence row - 1.
    const auto markedVolumes = [&h] {
        QStringList volumes;
        for (int row = 1; row < h.model->Table().RowCount(); ++row) {
            if (h.model->IsMarkedMissing(row, brimsol::kColAmModulation))
                volumes << QString::fromStdString(h.model->Text(row - 1, brimsol::kColMainVolume));
        }
        return volumes;
    };
    const QStringList third{"3"};
    h.Select(0, brimsol::kColMainVolume, 0, brimsol::kColMainVolume);
    // A blank row above view row 0 pushes "3" down to view row 3.
    h.editor->InsertRowsAbove();
    QCOMPARE(markedVolumes(), third);
    h.Select(3, brimsol::kColMainVolume, 3, brimsol::kColMainVolume);  // the row of "3"
    h.editor->MoveRowsUp();
    QCOMPARE(markedVolumes(), third);
    h.editor->MoveRowsDown();
    h.editor->MoveRowsDown();
    QCOMPARE(markedVolumes(), third);
    h.Select(1, brimsol::kColMainVolume, 1, brimsol::kColMainVolume);
    // The mark must survive this deletion, so the deleted row is not the marked one. Undo then
    // puts that row back while the mark stays on "3".
    h.editor->DeleteRows();
    QCOMPARE(markedVolumes(), third);
    h.editor->Undo();
    QCOMPARE(markedVolumes(), third);
    // Deleting the marked row takes its mark; the row put back by undo names the file again,
    // but whether it exists is only known when the table is checked again.
    const int markedRow = [&h] {
        for (int row = 0; row < h.model->rowCount(); ++row)
            if (h.model->Text(row, brimsol::kColMainVolume) == "3") return row;
        return -1;
    }();
    h.Select(markedRow, brimsol::kColMainVolume, markedRow, brimsol::kColMainVolume);
    h.editor->DeleteRows();
    // With the marked row gone, no row carries the mark.
    QCOMPARE(markedVolumes(), QStringList());
}

void TestTableEditor::rangesAreSelectedByHeadersShiftArrowsAndCtrlA() {
    Harness h;
    QVERIFY(h.Show());
    h.Fill();
    QItemSelectionModel* selection = h.grid->selectionModel();
    const auto sectionCenter = [](QHeaderView* header, int section) {
        // The middle of a section along the header, and half the header's thickness across it, in
        // the header viewport's coordinates.
        const int middle =
            header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        return header->orientation() == Qt::Horizontal ? QPoint(middle, header->height() / 2)
                                                       : QPoint(header->width() / 2, middle);
    };
    QTest::mouseClick(h.grid->verticalHeader()->viewport(), Qt::LeftButton, {},
                      sectionCenter(h.grid->verticalHeader(), 1));
    QVERIFY(selection->isRowSelected(1, {}));
    // Clicking row header 1 selects all kColumnCount cells of that row.
    QCOMPARE(selection->selectedIndexes().size(), brimsol::kColumnCount);

    QTest::mouseClick(h.grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      sectionCenter(h.grid->horizontalHeader(), brimsol::kColMainVolume));
    QVERIFY(selection->isColumnSelected(brimsol::kColMainVolume, {}));
    // Clicking a column header replaces the selection with that whole column.
    QCOMPARE(selection->selectedIndexes().size(), h.model->rowCount());

    h.grid->setFocus();
    // Starting from view row 0 in the wave file column, Shift+Down and Shift+Right extend the
    // selection to a 2 by 2 block, whose far corner is view row 1 in the Main Volume column.
    QTest::mouseClick(h.grid->viewport(), Qt::LeftButton, {},
                      h.grid->visualRect(h.model->index(0, brimsol::kColWaveFile)).center());
    QTest::keyClick(h.grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(h.grid, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(selection->selectedIndexes().size(), 4);
    QVERIFY(selection->isSelected(h.model->index(1, brimsol::kColMainVolume)));

    QTest::keySequence(h.grid, QKeySequence(Qt::CTRL | Qt::Key_A));
    // Ctrl+A selects every cell: rows times columns.
    QCOMPARE(selection->selectedIndexes().size(), h.model->rowCount() * brimsol::kColumnCount);
}

QTEST_MAIN(TestTableEditor)
#include "test_table_editor.moc"
