// The table editor inside the main window: the Edit menu between File and Help, the modified
// mark following the undo stack's clean state beside the fields' own changes, the editor's
// reasons on the status line, and a saved file without the run of "blank" rows that moving
// down the grid adds.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include "TableEditor.h"
#include "TestableDlg.h"
#include "ToneTableModel.h"
#include "table/ToneTableCsv.h"

namespace {

QString StatusText(CBrimsolDlg& dlg) {
    return dlg.findChild<QLabel*>("status")->text();
}

void SetCell(CBrimsolDlg& dlg, int viewRow, int column, const QString& text) {
    if (!dlg.Model()->setData(dlg.Model()->index(viewRow, column), text, Qt::EditRole))
        qFatal("cell (%d, %d) refused %s", viewRow, column, qPrintable(text));
}

}  // namespace

class TestDialogEditing : public QObject {
    Q_OBJECT

private slots:
    void theEditMenuSitsBetweenFileAndHelpWithEveryEditAction();
    void theModifiedMarkFollowsTheUndoStackAndTheFields();
    void deleteInTheGridClearsANumberCellAndUndoBringsItBack();
    void aSavedTableLeavesOutTheBlankRowsThatGrowthAdded();

private:
    QTemporaryDir m_dir;
};

void TestDialogEditing::theEditMenuSitsBetweenFileAndHelpWithEveryEditAction() {
    TestableDlg dlg;
    QStringList titles;
    QMenu* edit = nullptr;
    for (QAction* action : dlg.MenuBar()->actions()) {
        titles << action->text();
        if (action->menu() != nullptr && action->menu()->objectName() == "editMenu")
            edit = action->menu();
    }
    QCOMPARE(titles, QStringList({"&File", "&Edit", "V&iew", "So&und", "&Help"}));
    QVERIFY(edit != nullptr);
    QCOMPARE(edit->actions(), dlg.Editor()->Actions());
    // The same actions make the grid's context menu.
    QCOMPARE(dlg.Grid()->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(dlg.Grid()->actions(), dlg.Editor()->Actions());
    QCOMPARE(dlg.Grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

void TestDialogEditing::theModifiedMarkFollowsTheUndoStackAndTheFields() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.Grid()->setFocus();
    QVERIFY(!dlg.IsModified());

    SetCell(dlg, 0, 1, "100");
    QVERIFY(dlg.IsModified());
    QVERIFY(dlg.isWindowModified());
    QTest::keySequence(dlg.Grid(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(!dlg.IsModified());
    QVERIFY(!dlg.isWindowModified());
    QTest::keySequence(dlg.Grid(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(dlg.isWindowModified());

    dlg.tableToSave = m_dir.filePath("marked.csv");
    QVERIFY(dlg.OnSave());
    QVERIFY(!dlg.isWindowModified());
    // Undoing past the saved state is a change again, and redoing back to it is none.
    QTest::keySequence(dlg.Grid(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(dlg.isWindowModified());
    QTest::keySequence(dlg.Grid(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(!dlg.isWindowModified());

    // A field's change is no table change, and the table's undo does not take it away.
    auto* duration = dlg.findChild<QLineEdit*>("duration");
    duration->setFocus();
    QTest::keyClick(duration, Qt::Key_5);
    QVERIFY(dlg.isWindowModified());
    SetCell(dlg, 0, 1, "200");
    dlg.Editor()->Undo();
    QVERIFY(dlg.IsModified());
    QVERIFY(dlg.isWindowModified());
}

void TestDialogEditing::deleteInTheGridClearsANumberCellAndUndoBringsItBack() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    SetCell(dlg, 0, 1, "300");
    dlg.Grid()->setFocus();
    dlg.Grid()->setCurrentIndex(dlg.Model()->index(0, 1));
    QTest::keyClick(dlg.Grid(), Qt::Key_Delete);
    QCOMPARE(dlg.Model()->Text(0, 1), std::string());
    QVERIFY2(StatusText(dlg).contains("Cleared 1 cell"), qPrintable(StatusText(dlg)));
    QTest::keySequence(dlg.Grid(), QKeySequence::Undo);
    QCOMPARE(dlg.Model()->Text(0, 1), std::string("300"));

    // The wave file name takes no empty text: it stays, and the status line says why.
    dlg.Grid()->setCurrentIndex(dlg.Model()->index(0, 0));
    QTest::keyClick(dlg.Grid(), Qt::Key_Delete);
    QCOMPARE(dlg.Model()->Text(0, 0), std::string("sine.wav"));
    QVERIFY2(StatusText(dlg).contains("1 cell kept its text: \"Wave file name\""),
             qPrintable(StatusText(dlg)));
}

void TestDialogEditing::aSavedTableLeavesOutTheBlankRowsThatGrowthAdded() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.Grid()->setFocus();
    dlg.Grid()->setCurrentIndex(dlg.Model()->index(0, 1));
    for (int i = 0; i < 6; ++i) QTest::keyClick(dlg.Grid(), Qt::Key_Down);
    QCOMPARE(dlg.Model()->rowCount(), 8);  // each move into the last row adds one
    SetCell(dlg, 2, 0, "sine.wav");        // a voice among the blank rows
    SetCell(dlg, 3, 0, "blank");           // unchanged: already "blank"
    SetCell(dlg, 3, 1, "7");               // a "blank" row that holds a number is kept

    dlg.tableToSave = m_dir.filePath("grown.csv");
    QVERIFY(dlg.OnSave());
    const brimsol::CsvReadResult read =
        brimsol::ReadToneTableCsv(QFile::encodeName(dlg.tableToSave).toStdString());
    QVERIFY2(read.ok, read.error.c_str());
    // Rows 1 to 4 as they are, then one "blank" row of the four after them.
    QCOMPARE(read.table.RowCount(), 6);
    QCOMPARE(read.table.CellText(4, 1), std::string("7"));
    QCOMPARE(read.table.CellText(5, 0), std::string("blank"));
    // The grid keeps its rows; only the file leaves them out.
    QCOMPARE(dlg.Model()->rowCount(), 8);
}

QTEST_MAIN(TestDialogEditing)
#include "test_dialog_editing.moc"
