// The main dialog as a user meets it: its start-up state, editing the table through the view
// (cell checks, growth, Delete), the field checks of Make Wave File, the About box and the
// question before unsaved edits are lost.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "BrimsolVersion.h"
#include "CAboutDlg.h"
#include "TestableDlg.h"
#include "ToneTableModel.h"

namespace {

// Reads through the model to its ToneTable, where row numbers count the header as row 0, so
// tableRow 1 is the first data row.
QString Cell(const CBrimsolDlg& dlg, int tableRow, int column) {
    return QString::fromStdString(dlg.Model()->Table().CellText(tableRow, column));
}

// The model has no header row, so table row r is model row r - 1: table row 1, the first data row,
// is model row 0.
QModelIndex ViewIndex(const CBrimsolDlg& dlg, int tableRow, int column) {
    return dlg.Model()->index(tableRow - 1, column);
}

// A caption without its mnemonic mark: "&Duration" is "Duration".
QString Plain(QString text) {
    // The lookahead keeps an '&' that is followed by another '&', so "A&&B" loses only its second
    // mark and becomes "A&B".
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// Looks a child up by object name at any depth and aborts the whole run with qFatal when it is
// missing, so callers never dereference null.
template <typename T>
T* Child(const QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no child %s", name);
    return child;
}

}  // namespace

// QtTest runs initTestCase once, then each listed slot in turn, calling a slot's _data partner
// first to fill its rows.
class TestBrimsolDialog : public QObject {
    Q_OBJECT

private slots:
    // Recent files and the window's size go to a scratch settings file.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // Clearing before any test means the start-up checks meet the default window instead of
        // one shaped by stored state.
        QSettings().clear();
    }
    void startUpStateIsTheDefaultTableAndFields();
    void tabGoesFromTheGridThroughTheFieldsAndButtonsInScreenOrder();
    void fieldsSitInOneRowBelowTheTableThatGrowsWithTheWindow();
    void finishedEditsAreChecked_data();
    void finishedEditsAreChecked();
    void anUnchangedTextIsNotCheckedAndDoesNotMarkTheTableModified();
    void movingIntoTheLastRowAddsARow();
    void deleteClearsACellThroughTheSameCheck_data();
    void deleteClearsACellThroughTheSameCheck();
    void makeWaveFileChecksTheFieldsInOrder_data();
    void makeWaveFileChecksTheFieldsInOrder();
    void enterInAFieldNeverClosesTheDialog();
    void theHelpMenuAndTheContextMenuOpenTheAboutBox();
    void closingAsksBeforeUnsavedEditsAreLost_data();
    void closingAsksBeforeUnsavedEditsAreLost();
    void escapeNeverClosesTheWindow_data();
    void escapeNeverClosesTheWindow();

private:
    // One temporary folder serves every test function for its files and is removed together with
    // the test object.
    QTemporaryDir m_dir;
};

void TestBrimsolDialog::startUpStateIsTheDefaultTableAndFields() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // "[*]" is Qt's placeholder for the modified mark, shown only while isWindowModified is true;
    // the separator in the title is an en dash.
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Untitled[*] \u2013 Brimsol"));
    QVERIFY(!dlg.isWindowModified());
    QVERIFY(!dlg.windowIcon().isNull());

    ToneTableModel* model = dlg.Model();
    // The 54 columns are the five fixed ones, 24 harmonics and 25 phases, in the same order as the
    // table's header row.
    QCOMPARE(model->columnCount(), 54);
    QStringList expectedHeaders = {"Wave file name", "Main Volume", "AM modulation",
                                   "FM modulation", "Main Frequency"};
    for (int k = 2; k <= 25; ++k) expectedHeaders << QStringLiteral("harmonic %1").arg(k);
    for (int k = 1; k <= 25; ++k) expectedHeaders << QStringLiteral("phase %1").arg(k);
    QStringList headers;
    for (int c = 0; c < 54; ++c) headers << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, expectedHeaders);

    QTableView* grid = dlg.Grid();
    // Columns 1 to 3 keep the header's default size, so they are compared with whatever the style
    // gives rather than a fixed number.
    const int defaultWidth = grid->horizontalHeader()->defaultSectionSize();
    QList<int> widths, expectedWidths{150, defaultWidth, defaultWidth, defaultWidth, 90};
    for (int c = 5; c < 54; ++c) expectedWidths << 65;
    for (int c = 0; c < 54; ++c) widths << grid->columnWidth(c);
    QCOMPARE(widths, expectedWidths);

    // View rows are table rows 1 and 2; the header row is not a view row.
    QCOMPARE(model->rowCount(), 2);
    // The vertical header labels model row 0 as 1, the same number the table uses for that row.
    QCOMPARE(model->headerData(0, Qt::Vertical).toInt(), 1);
    for (int c = 0; c < 54; ++c) {
        QCOMPARE(model->index(0, c).data().toString(),
                 c == 0 ? QStringLiteral("sine.wav") : QString());
        QCOMPARE(model->index(1, c).data().toString(),
                 c == 0 ? QStringLiteral("blank") : QString());
    }

    // The fields show their start-up texts, and the getters below return the same values read back
    // as numbers.
    QCOMPARE(Child<QLineEdit>(dlg, "duration")->text(), QStringLiteral("1"));
    QCOMPARE(Child<QLineEdit>(dlg, "harmonicN")->text(), QStringLiteral("1"));
    QCOMPARE(Child<QLineEdit>(dlg, "volumeAdjust")->text(), QStringLiteral("1"));
    QVERIFY(Child<QCheckBox>(dlg, "playWaveFile")->isChecked());
    QCOMPARE(Plain(Child<QCheckBox>(dlg, "playWaveFile")->text()),
             QStringLiteral("Play Wave File"));
    QCOMPARE(Plain(Child<QPushButton>(dlg, "makeWaveFile")->text()),
             QStringLiteral("Make Wave File"));
    QStringList labels;
    for (QLabel* label : dlg.findChildren<QLabel*>()) labels << Plain(label->text());
    for (const char* text :
         {"Duration (in seconds): ", "Main Freq starts at harmonic N:", "Volume Adjust: "})
        QVERIFY2(labels.contains(QString::fromLatin1(text)), text);

    QCOMPARE(dlg.Duration(), 1.0);
    QCOMPARE(dlg.HarmonicN(), 1);
    QVERIFY(dlg.PlayWaveFile());
    QCOMPARE(dlg.VolumeAdjust(), 1.0);
    QVERIFY(!dlg.IsModified());
    // Focus may reach the grid only after later events, so QTRY polls until it does.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
}

void TestBrimsolDialog::tabGoesFromTheGridThroughTheFieldsAndButtonsInScreenOrder() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QStringList order;
    QWidget* w = dlg.Grid();
    // Walks the focus chain once around from the grid, keeping visible widgets of this window that
    // accept Tab focus and have an object name; the window itself, named "brimsolDialog", is
    // skipped.
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->window() == &dlg &&
            !w->objectName().isEmpty() && w->objectName() != "brimsolDialog")
            order << w->objectName();
        // The loop relies on the chain being circular and ends when it comes back to the grid.
        w = w->nextInFocusChain();
    } while (w != dlg.Grid());
    // The plots come last: Tab reaches them for their zoom keys.
    QCOMPARE(order,
             (QStringList{"grid", "duration", "harmonicN", "volumeAdjust", "playWaveFile",
                          "makeWaveFile", "openTable", "saveTable", "waveform", "spectrum"}));
}

void TestBrimsolDialog::fieldsSitInOneRowBelowTheTableThatGrowsWithTheWindow() {
    TestableDlg dlg;
    dlg.resize(1400, 700);  // room for one row
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QList<QWidget*> row;
    // Only labels with a buddy belong to the fields, so the window's other labels stay out of the
    // row.
    for (QLabel* label : dlg.findChildren<QLabel*>())
        if (label->buddy() != nullptr) row << label;
    for (const char* name :
         {"duration", "harmonicN", "volumeAdjust", "playWaveFile", "makeWaveFile"})
        row << Child<QWidget>(dlg, name);
    // Positions are mapped to dialog coordinates so widgets inside different parents compare on
    // one axis.
    const auto x = [&dlg](QWidget* w) { return w->mapTo(&dlg, QPoint(0, 0)).x(); };
    std::sort(row.begin(), row.end(), [&x](QWidget* a, QWidget* b) { return x(a) < x(b); });
    QStringList byX;
    for (QWidget* w : row) {
        const auto* label = qobject_cast<QLabel*>(w);
        byX << (label ? Plain(label->text()) : w->objectName());
        // Every label and field must start below the grid's bottom edge.
        QVERIFY(w->mapTo(&dlg, QPoint(0, 0)).y() > dlg.Grid()->geometry().bottom());
    }
    // Sorted by x, each label sits directly left of its field, and the check box and the button
    // come last.
    QCOMPARE(byX, (QStringList{"Duration (in seconds): ", "duration",
                               "Main Freq starts at harmonic N:", "harmonicN",
                               "Volume Adjust: ", "volumeAdjust", "playWaveFile", "makeWaveFile"}));

    const QSize before = dlg.Grid()->size();
    // QTRY waits for the resize and the layout pass after it; the grid must take part of both the
    // extra width and the extra height.
    dlg.resize(dlg.width() + 200, dlg.height() + 150);
    QTRY_VERIFY(dlg.Grid()->height() > before.height() && dlg.Grid()->width() > before.width());
}

void TestBrimsolDialog::finishedEditsAreChecked_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("typed");

    // The file is created here, in a folder that outlives the data function, so it still exists
    // when each row runs.
    const QString file = m_dir.filePath("voice.wav");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();

    struct Case {
        const char* name;
        int column;
        QString text;
        bool accepted;
    };
    const QList<Case> cases = {
        {"blank in mixed case names a wave file", 0, "BlAnK", true},
        {"sine.wav in capitals names a wave file", 0, "SINE.WAV", true},
        {"an existing file names a wave file", 0, file, true},
        {"an existing folder names a wave file", 0, m_dir.path(), true},
        {"a missing file is no wave file name", 0, m_dir.filePath("missing.wav"), false},
        {"an empty wave file name is rejected", 0, "", false},
        {"sine.wav is accepted for AM", 2, "sine.wav", true},
        {"a missing file is rejected for AM", 2, m_dir.filePath("gone.wav"), false},
        {"blank is accepted for FM", 3, "blank", true},
        {"an empty FM name is accepted: no modulation", 3, "", true},
        {"Main Volume 0 is accepted", 1, "0", true},
        {"Main Volume 32766.9 is accepted", 1, "32766.9", true},
        {"Main Volume 32767 is rejected", 1, "32767", false},
        {"an empty Main Volume is accepted", 1, "", true},
        {"a single point in Main Volume is accepted", 1, ".", true},
        {"a negative Main Volume is rejected", 1, "-1", false},
        {"an exponent in Main Volume is rejected", 1, "1e3", false},
        {"Main Frequency 0.00001 is accepted", 4, "0.00001", true},
        {"Main Frequency 49999.999 is accepted", 4, "49999.999", true},
        {"Main Frequency 0.000009 is rejected", 4, "0.000009", false},
        {"Main Frequency 50000 is rejected", 4, "50000", false},
        {"an empty Main Frequency is rejected", 4, "", false},
        {"1.2.3 is accepted in harmonic 2", 5, "1.2.3", true},
        {"a comma in harmonic 2 is rejected", 5, "1,5", false},
        {"a leading space in harmonic 2 is rejected", 5, " 1", false},
        {"a trailing space in harmonic 2 is rejected", 5, "1 ", false},
        {"harmonic 25 at 32767 is rejected", 28, "32767", false},
        {"harmonic 25 at 32766.9 is accepted", 28, "32766.9", true},
        {"phase 1 at two pi is accepted", 29, "6.283185307179586", true},
        {"phase 1 above two pi is rejected", 29, "6.2832", false},
        {"a negative phase is rejected", 29, "-0.5", false},
        {"an empty phase is accepted", 29, "", true},
        {"a plus sign in phase 25 is rejected", 53, "+1", false},
        {"phase 25 at 3 is accepted", 53, "3", true},
    };
    // Every case runs twice, once through setData and once typed into the cell editor, and the
    // suffix keeps the row names apart.
    for (const Case& c : cases) {
        QTest::newRow(qPrintable(QStringLiteral("%1, set through the model").arg(c.name)))
            << c.column << c.text << c.accepted << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, typed into the cell editor").arg(c.name)))
            << c.column << c.text << c.accepted << true;
    }
}

void TestBrimsolDialog::finishedEditsAreChecked() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(bool, typed);

    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Start from an accepted text that differs from the one tried, so the check runs.
    const bool fileColumn = column == 0 || column == 2 || column == 3;
    // The start text is valid for its column and never equals the tried text: "BlAnK" starts from
    // "sine.wav", any other name from "blank", "1" from "2" and any other number from "1".
    const QString start =
        fileColumn ? (text.compare("blank", Qt::CaseInsensitive) == 0 ? "sine.wav" : "blank")
                   : (text == "1" ? "2" : "1");
    const QModelIndex index = ViewIndex(dlg, 1, column);
    QVERIFY(dlg.Model()->setData(index, start, Qt::EditRole));
    QCOMPARE(Cell(dlg, 1, column), start);

    if (typed) {
        QTableView* grid = dlg.Grid();
        // The cell is made current first so the editor opens on exactly this index.
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        QVERIFY(editor != nullptr);
        // Selecting all makes the typed text replace the start text; an empty text is entered as
        // one Backspace over that selection, since keyClicks with nothing types nothing.
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
        QCOMPARE(editor->text(), text);
        // Return commits the editor; its closing shows the edit ended, whether the model took the
        // text or not.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(grid->indexWidget(index) == nullptr);
    } else {
        // When set directly, setData's return value is itself the verdict.
        QCOMPARE(dlg.Model()->setData(index, text, Qt::EditRole), accepted);
    }
    // A rejected text leaves the start text both in the table and in what the view reads.
    QTRY_COMPARE(Cell(dlg, 1, column), accepted ? text : start);
    QCOMPARE(index.data().toString(), accepted ? text : start);
}

void TestBrimsolDialog::anUnchangedTextIsNotCheckedAndDoesNotMarkTheTableModified() {
    TestableDlg dlg;
    // The empty FM cell would fail the check; staying empty is no edit.
    QVERIFY(dlg.Model()->setData(ViewIndex(dlg, 1, 3), QString(), Qt::EditRole));
    // Writing the text a cell already holds returns true without running the check or marking the
    // table modified.
    QVERIFY(dlg.Model()->setData(ViewIndex(dlg, 1, 0), QStringLiteral("sine.wav"), Qt::EditRole));
    QVERIFY(!dlg.IsModified());
    // A text that differs from the cell marks the table modified.
    QVERIFY(dlg.Model()->setData(ViewIndex(dlg, 1, 5), QStringLiteral("7"), Qt::EditRole));
    QVERIFY(dlg.IsModified());
}

void TestBrimsolDialog::movingIntoTheLastRowAddsARow() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTableView* grid = dlg.Grid();
    grid->setFocus();
    grid->setCurrentIndex(ViewIndex(dlg, 1, 4));
    QCOMPARE(dlg.Model()->Table().RowCount(), 3);  // row 1 is not the last row

    // Down from model row 0 lands on model row 1, which is table row 2 and the last row, so the
    // table grows to 4 and the model shows 3 rows.
    QTest::keyClick(grid, Qt::Key_Down);  // into row 2, the last row
    QCOMPARE(grid->currentIndex().row() + 1, 2);
    QCOMPARE(dlg.Model()->Table().RowCount(), 4);
    QCOMPARE(dlg.Model()->rowCount(), 3);
    QCOMPARE(Cell(dlg, 3, 0), QStringLiteral("blank"));
    // The new row gets "blank" as its wave name and empty cells elsewhere.
    for (int c = 1; c < 54; ++c) QCOMPARE(Cell(dlg, 3, c), QString());

    QTest::keyClick(grid, Qt::Key_Down);  // into row 3, now the last row
    // Table row 3 was the last of 4, so entering it grows the table to 5.
    QCOMPARE(dlg.Model()->Table().RowCount(), 5);
    // Moving up selects an earlier row, and only the last row causes growth.
    QTest::keyClick(grid, Qt::Key_Up);  // back to row 2: no growth
    QCOMPARE(dlg.Model()->Table().RowCount(), 5);

    // The mouse grows the table the same way.
    const QModelIndex last = ViewIndex(dlg, 4, 7);
    // Scrolling first gives the cell a visible rectangle to click.
    grid->scrollTo(last);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(last).center());
    QCOMPARE(grid->currentIndex(), last);
    QCOMPARE(dlg.Model()->Table().RowCount(), 6);
    QCOMPARE(Cell(dlg, 5, 0), QStringLiteral("blank"));
}

void TestBrimsolDialog::deleteClearsACellThroughTheSameCheck_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("Delete empties a harmonic amplitude") << 5 << "12"
                                                         << "";
    QTest::newRow("Delete empties a phase") << 40 << "1.5"
                                            << "";
    // Delete writes an empty text through the same check as an edit, so columns that reject an
    // empty text keep what they had.
    QTest::newRow("Delete cannot empty the wave file name") << 0 << "sine.wav"
                                                            << "sine.wav";
    QTest::newRow("Delete cannot empty the Main Frequency") << 4 << "440"
                                                            << "440";
}

void TestBrimsolDialog::deleteClearsACellThroughTheSameCheck() {
    QFETCH(int, column);
    QFETCH(QString, before);
    QFETCH(QString, after);
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const QModelIndex index = ViewIndex(dlg, 1, column);
    QVERIFY(dlg.Model()->setData(index, before, Qt::EditRole));
    // Main Volume is filled so the test can show that Delete touched only the current cell.
    QVERIFY(dlg.Model()->setData(ViewIndex(dlg, 1, 1), QStringLiteral("3"), Qt::EditRole));
    dlg.Grid()->setFocus();
    dlg.Grid()->setCurrentIndex(index);
    QTest::keyClick(dlg.Grid(), Qt::Key_Delete);
    QCOMPARE(Cell(dlg, 1, column), after);
    QCOMPARE(Cell(dlg, 1, 1), QStringLiteral("3"));  // other cells untouched
}

void TestBrimsolDialog::makeWaveFileChecksTheFieldsInOrder_data() {
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("harmonicN");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("message");  // empty: all fields pass
    QTest::addColumn<QString>("failing");  // object name of the field that gets the focus
    QTest::addColumn<double>("readDuration");
    QTest::addColumn<int>("readN");
    QTest::addColumn<bool>("readPlay");
    QTest::addColumn<double>("readVolume");

    // The check box is unchecked in every row: a read shows as false.
    const QString number = "Please enter a number.";
    const QString integer = "Please enter an integer.";
    const QString durationRange = "Please enter a number between 0.001 and 1000.";
    const QString nRange = "Please enter an integer between 1 and 100.";
    // Fields are checked in screen order, duration, N, the check box, volume; the first failure
    // gives one warning and stops, so each later getter keeps its start-up value of 1, 1, true or
    // 1.
    QTest::newRow("an empty duration asks for a number and nothing else is read")
        << ""
        << "7"
        << "0.5" << number << "duration" << 1.0 << 1 << true << 1.0;
    QTest::newRow("a duration without a leading number asks for a number")
        << "s2"
        << "7"
        << "0.5" << number << "duration" << 1.0 << 1 << true << 1.0;
    QTest::newRow("a duration of 0.0009 is out of range")
        << "0.0009"
        << "7"
        << "0.5" << durationRange << "duration" << 1.0 << 1 << true << 1.0;
    QTest::newRow("a duration of 1000.5 is out of range")
        << "1000.5"
        << "7"
        << "0.5" << durationRange << "duration" << 1.0 << 1 << true << 1.0;
    // Only the leading number counts, so "2s" reads as 2 before N fails on "x".
    QTest::newRow("N of x asks for an integer after reading 2s as 2")
        << "2s"
        << "x"
        << "0.5" << integer << "harmonicN" << 2.0 << 1 << true << 1.0;
    // Duration takes an exponent, unlike a table cell, so "1e3" reads as 1000 and passes; N then
    // fails at 0.
    QTest::newRow("N of 0 is out of range after reading 1e3 as 1000")
        << "1e3"
        << "0"
        << "0.5" << nRange << "harmonicN" << 1000.0 << 1 << true << 1.0;
    // 0.001 is the lowest duration that passes; N 101 is one above its range.
    QTest::newRow("N of 101 is out of range")
        << "0.001"
        << "101"
        << "0.5" << nRange << "harmonicN" << 0.001 << 1 << true << 1.0;
    // "3.7" is taken as N 3, and the check box is read before the volume fails, so readPlay is
    // false.
    QTest::newRow("a volume that does not parse asks for a number after the check box is read")
        << "0.001"
        << "3.7"
        << "abc" << number << "volumeAdjust" << 0.001 << 3 << false << 1.0;
    // 1000 and 100 sit on their upper limits and pass, a negative volume is accepted, and with no
    // warning the save-file dialog is asked once.
    QTest::newRow("valid fields at their limits go on to the save-file dialog")
        << "1000"
        << "100"
        << "-2"
        << ""
        << "" << 1000.0 << 100 << false << -2.0;
    // A space before the duration does not stop it reading as 1.
    QTest::newRow("a volume of zero is valid") << " 1"
                                               << "1"
                                               << "0"
                                               << ""
                                               << "" << 1.0 << 1 << false << 0.0;
}

void TestBrimsolDialog::makeWaveFileChecksTheFieldsInOrder() {
    QFETCH(QString, duration);
    QFETCH(QString, harmonicN);
    QFETCH(QString, volume);
    QFETCH(QString, message);
    QFETCH(QString, failing);
    QFETCH(double, readDuration);
    QFETCH(int, readN);
    QFETCH(bool, readPlay);
    QFETCH(double, readVolume);

    TestableDlg dlg;  // the save-file dialog answers Cancel
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Child<QLineEdit>(dlg, "duration")->setText(duration);
    Child<QLineEdit>(dlg, "harmonicN")->setText(harmonicN);
    Child<QLineEdit>(dlg, "volumeAdjust")->setText(volume);
    Child<QCheckBox>(dlg, "playWaveFile")->setChecked(false);
    QTest::mouseClick(Child<QPushButton>(dlg, "makeWaveFile"), Qt::LeftButton);

    // A warning must match its text exactly and appear at most once.
    QCOMPARE(dlg.warnings, message.isEmpty() ? QStringList() : QStringList{message});
    // The save-file dialog is reached only when every field passed.
    QCOMPARE(dlg.outputPathAsked, message.isEmpty() ? 1 : 0);
    QCOMPARE(dlg.Duration(), readDuration);
    QCOMPARE(dlg.HarmonicN(), readN);
    QCOMPARE(dlg.PlayWaveFile(), readPlay);
    QCOMPARE(dlg.VolumeAdjust(), readVolume);
    // Cancel in the save-file dialog leaves no render running.
    QVERIFY(!dlg.IsRunning());
    if (!failing.isEmpty()) {
        // The failing field gets focus with its whole text selected, so the user can retype it at
        // once; an empty field has nothing to select.
        auto* field = Child<QLineEdit>(dlg, qPrintable(failing));
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), field->text());
        QVERIFY(field->text().isEmpty() || field->hasSelectedText());
    }
}

void TestBrimsolDialog::enterInAFieldNeverClosesTheDialog() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    for (const char* name : {"duration", "harmonicN", "volumeAdjust"}) {
        auto* field = Child<QLineEdit>(dlg, name);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Both Return and keypad Enter are sent to each field in turn.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
    }
    // Neither key may close the window or act as a default button.
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.outputPathAsked, 0);  // nor does Enter press Make Wave File
}

void TestBrimsolDialog::theHelpMenuAndTheContextMenuOpenTheAboutBox() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));

    // With ActionsContextMenu the window's own actions form its context menu, so About, Open and
    // Save must be among them.
    QCOMPARE(dlg.contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList entries;
    for (QAction* action : dlg.actions())
        if (!action->isSeparator()) entries << action->text();
    QVERIFY(entries.contains("&About Brimsol..."));
    QVERIFY(entries.contains("&Open..."));
    QVERIFY(entries.contains("&Save"));

    QString title;
    QStringList texts;
    bool hasIcon = false;
    QStringList buttons;
    // The About box runs modally and blocks trigger(); this zero-delay timer fires inside its
    // event loop, records the title, texts, icon and buttons, then clicks the button to close it.
    // If the active modal widget is not the About box it returns early and the checks below fail.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (about == nullptr) return;
        title = about->windowTitle();
        for (QLabel* label : about->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) texts << label->text();
            if (!label->pixmap().isNull()) hasIcon = true;
        }
        for (QPushButton* button : about->findChildren<QPushButton*>()) buttons << button->text();
        about->findChild<QPushButton*>()->click();
    });
    // The context menu's entry is the Help menu's: F1 opens the manual instead.
    QAction* aboutAction = dlg.findChild<QAction*>("aboutAction");
    QVERIFY(aboutAction != nullptr);
    QVERIFY(aboutAction->shortcut().isEmpty());
    // trigger() returns only after the timer has closed the About box.
    aboutAction->trigger();
    QCOMPARE(title, QStringLiteral("About Brimsol"));
    QVERIFY(texts.contains("Brimsol Version " BRIMSOL_VERSION));
    // Exactly two labels carry text, one of them the version line.
    QCOMPARE(texts.size(), 2);
    QVERIFY(hasIcon);
    QCOMPARE(buttons, QStringList{"OK"});
    // No modal widget may remain once OK was clicked.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestBrimsolDialog::closingAsksBeforeUnsavedEditsAreLost_data() {
    QTest::addColumn<QString>("edit");  // "", "cell", "field" or "check box"
    QTest::addColumn<int>("answer");    // CBrimsolDlg::SaveChoice
    QTest::addColumn<bool>("byQuit");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    // The enum travels through the data table as an int and is converted back in the test
    // function.
    const int save = int(CBrimsolDlg::SaveChoice::Save);
    const int discard = int(CBrimsolDlg::SaveChoice::Discard);
    const int cancel = int(CBrimsolDlg::SaveChoice::Cancel);
    // Every scenario runs twice, through the close box and through Ctrl+Q.
    for (bool byQuit : {false, true}) {
        const char* how = byQuit ? "Ctrl+Q" : "the close box";
        const auto row = [how](const char* what) {
            return qPrintable(QStringLiteral("%1 %2").arg(how, what));
        };
        // Without an edit nothing is asked and the window closes.
        QTest::newRow(row("closes an unedited table without asking"))
            << "" << cancel << byQuit << 0 << true << false;
        QTest::newRow(row("keeps the window when the user cancels"))
            << "cell" << cancel << byQuit << 1 << false << false;
        QTest::newRow(row("closes when the user discards the edits"))
            << "cell" << discard << byQuit << 1 << true << false;
        // Choosing Save writes the table to tableToSave, and the file's existence afterwards is
        // the proof.
        QTest::newRow(row("saves and closes when the user saves"))
            << "cell" << save << byQuit << 1 << true << true;
        // Typing in a field and clicking the check box count as unsaved edits just like a cell
        // change.
        QTest::newRow(row("asks about a typed duration"))
            << "field" << cancel << byQuit << 1 << false << false;
        QTest::newRow(row("asks about the Play Wave File check box"))
            << "check box" << cancel << byQuit << 1 << false << false;
    }
}

void TestBrimsolDialog::closingAsksBeforeUnsavedEditsAreLost() {
    QFETCH(QString, edit);
    QFETCH(int, answer);
    QFETCH(bool, byQuit);
    QFETCH(int, asked);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    TestableDlg dlg;
    dlg.saveChoice = CBrimsolDlg::SaveChoice(answer);
    dlg.tableToSave = m_dir.filePath("closing.csv");
    // A file left by an earlier row would otherwise pass the existence check.
    QFile::remove(dlg.tableToSave);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    if (edit == "cell")
        QVERIFY(dlg.Model()->setData(ViewIndex(dlg, 1, 4), QStringLiteral("440"), Qt::EditRole));
    if (edit == "field") {
        auto* duration = Child<QLineEdit>(dlg, "duration");
        duration->setFocus();
        // End then "5" turns the duration "1" into "15".
        QTest::keyClick(duration, Qt::Key_End);
        QTest::keyClicks(duration, "5");
    }
    if (edit == "check box")
        QTest::mouseClick(Child<QCheckBox>(dlg, "playWaveFile"), Qt::LeftButton);
    QCOMPARE(dlg.IsModified(), !edit.isEmpty());
    // The modified flag drives the "[*]" mark in the title.
    QCOMPARE(dlg.isWindowModified(), !edit.isEmpty());
    // Ctrl+Q is sent to the grid, so the shortcut must work while the table has focus.
    if (byQuit)
        QTest::keyClick(dlg.Grid(), Qt::Key_Q, Qt::ControlModifier);
    else
        dlg.close();
    QCOMPARE(dlg.saveAsked, asked);
    QCOMPARE(dlg.isVisible(), !closed);
    // A false here also shows that Discard and Cancel write nothing.
    QCOMPARE(QFile::exists(dlg.tableToSave), saved);
}

void TestBrimsolDialog::escapeNeverClosesTheWindow_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("edited");
    QTest::newRow("the grid of an unedited table") << "grid" << false;
    QTest::newRow("a field of an unedited table") << "duration" << false;
    QTest::newRow("the grid of an edited table") << "grid" << true;
    QTest::newRow("a cell editor") << "editor" << false;
}

void TestBrimsolDialog::escapeNeverClosesTheWindow() {
    QFETCH(QString, from);
    QFETCH(bool, edited);
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // An edited table shows that Escape does not raise the unsaved-changes question either.
    if (edited)
        QVERIFY(dlg.Model()->setData(ViewIndex(dlg, 1, 4), QStringLiteral("440"), Qt::EditRole));
    QWidget* target = dlg.Grid();
    if (from == "duration") target = Child<QLineEdit>(dlg, "duration");
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    if (from == "editor") {
        dlg.Grid()->setCurrentIndex(ViewIndex(dlg, 1, 1));
        // F2 opens the cell editor, and focus moves into it.
        QTest::keyClick(dlg.Grid(), Qt::Key_F2);
        QTRY_VERIFY(QApplication::focusWidget() != dlg.Grid());
        target = QApplication::focusWidget();
        QTest::keyClick(target, Qt::Key_Escape);  // ends the edit
        // Focus must return to the grid, from which the two presses below are sent.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg.Grid()));
        target = dlg.Grid();
    }
    // Two presses, so even an Escape arriving after another was handled cannot close the window.
    QTest::keyClick(target, Qt::Key_Escape);
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    // No unsaved-changes question may appear, as it would on any close attempt.
    QCOMPARE(dlg.saveAsked, 0);
}

// QTEST_MAIN builds the application and runs the private slots; the moc include is needed because
// a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBrimsolDialog)
#include "test_brimsol_dialog.moc"
