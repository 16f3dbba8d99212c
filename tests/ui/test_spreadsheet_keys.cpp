// The window by keyboard: the grid's spreadsheet keys (entries committed by Enter, Tab and the
// arrows, editing in place with F2, Escape), the current cell after the row commands, the
// Alt keys of every menu, label and button, Space on buttons and elsewhere, and numbers typed
// with a decimal comma where the locale writes one.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <map>

#include "LocaleNumbers.h"
#include "SoundPanel.h"
#include "SpectrumView.h"
#include "TableEditor.h"
#include "TestableDlg.h"
#include "ToneTableModel.h"
#include "WaveformView.h"
#include "table/ToneTable.h"

namespace {

constexpr int kColMainVolume = 1;
constexpr int kColMainFrequency = 4;
constexpr int kColHarmonic2 = 5;

// Reads the model's text for a view row and column and converts it from std::string, so
// comparisons in the tests are between QStrings.
QString Cell(const CBrimsolDlg& dlg, int viewRow, int column) {
    return QString::fromStdString(dlg.Model()->Text(viewRow, column));
}

// Sends one key click per character to whatever widget has the focus at that moment, re-read for
// each character, so when the first keystroke opens a cell editor the rest go into that editor.
// Each character goes through toLatin1, so only Latin-1 text types as written.
void TypeIntoFocus(const QString& text) {
    for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// Takes the key as an int so values fetched from data columns of type int can be passed straight
// in; the cast back to Qt::Key happens here.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
}

// Looks the child up by object name through the whole widget tree; a missing name stops the whole
// run with qFatal rather than letting a test dereference null.
template <typename T>
T* Child(const QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no child %s", name);
    return child;
}

/// The letter that Alt (or the menu's key) chooses in `text`, lower case; none without one.
QChar Mnemonic(const QString& text) {
    // The loop stops one short of the end, so a lone trailing '&' marks nothing. A doubled "&&" is
    // a literal ampersand and is skipped as a pair. Example: "&&Save &As" passes the pair at 0 and
    // 1, finds '&' at 6 and returns 'a'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return {};
}

/// Every entry of `menu` and its submenus that has no unique Alt key, as "menu: entry".
void CheckMenu(const QMenu* menu, QStringList& faults) {
    // Letters are compared within one menu only; the same letter may appear in different menus,
    // and each submenu gets its own map through the recursive call.
    std::map<QChar, QString> taken;
    for (QAction* action : menu->actions()) {
        // Separators and hidden actions cannot be chosen by Alt, so they take no letter.
        if (action->isSeparator() || !action->isVisible()) continue;
        const QChar key = Mnemonic(action->text());
        if (key.isNull()) {
            faults << menu->title() + ": " + action->text() + " has no Alt key";
        } else if (!taken.emplace(key, action->text()).second) {
            faults << menu->title() + ": " + action->text() + " and " + taken[key];
        }
        if (action->menu() != nullptr) CheckMenu(action->menu(), faults);
    }
}

/// A window on the start-up table with view rows 0 to 4 whose Main Volume is 1 to 5.
struct KeysWindow {
    TestableDlg dlg;

    // Fails rather than asserts so each test can QVERIFY it. Three blank rows go in at view row 2,
    // then column 0 gets a wave file name and Main Volume gets row+1 for rows 0 to 4, so row 2
    // holds 3 and row 3 holds 4, values the tests below check.
    bool Show() {
        dlg.show();
        if (!QTest::qWaitForWindowActive(&dlg)) return false;
        std::vector<std::vector<std::string>> rows(3, ToneTableModel::BlankRow());
        dlg.Model()->InsertViewRows(2, rows);
        std::vector<CellTextAt> cells;
        for (int row = 0; row < 5; ++row) {
            cells.push_back({row, 0, "sine.wav"});
            cells.push_back({row, kColMainVolume, std::to_string(row + 1)});
        }
        dlg.Model()->SetCellTexts(cells);
        dlg.Grid()->setFocus();
        // The tests send keys to the focus widget, so they must not start before the grid really
        // has it.
        return QTest::qWaitFor([this] { return dlg.Grid()->hasFocus(); });
    }
    // Moves the current cell without key events, as a mouse click would; the Tab-run test relies
    // on that to end a run.
    void Current(int row, int column) {
        dlg.Grid()->setCurrentIndex(dlg.Model()->index(row, column));
    }
    QModelIndex CurrentCell() const { return dlg.Grid()->currentIndex(); }
    QModelIndex At(int row, int column) const { return dlg.Model()->index(row, column); }
    // False while an in-place editor holds the focus, which is how the tests tell an open entry
    // from a committed one.
    bool GridHasFocus() const { return QApplication::focusWidget() == dlg.Grid(); }
};

/// Sets the default locale for as long as it lives.
struct DefaultLocale {
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // Restores the C locale, not whatever default was set before.
    ~DefaultLocale() { QLocale::setDefault(QLocale::c()); }
};

}  // namespace

// Each private slot is one test; a slot ending in _data supplies the rows its namesake runs once
// each.
class TestSpreadsheetKeys : public QObject {
    Q_OBJECT

private slots:
    void aRowOfNumbersTypedWithTabsLandsInMainFrequencyAndTheHarmonics();
    void enterAfterARunOfTabsReturnsToTheColumnWhereTheRunBegan_data();
    void enterAfterARunOfTabsReturnsToTheColumnWhereTheRunBegan();
    void arrowsCommitAnEntryAndMove_data();
    void arrowsCommitAnEntryAndMove();
    void f2EditsInPlaceWhereTheArrowsMoveTheTextCursor();
    void escapeDropsTheEntry();
    void ctrlTabLeavesTheGridAndShiftTabMovesLeft();
    void theCurrentCellStaysOnTheRowTheUserActedOn_data();
    void theCurrentCellStaysOnTheRowTheUserActedOn();
    void everyMenuLabelAndButtonHasAUniqueAltKey();
    void spacePressesAFocusedButtonAndPlaysElsewhere();
    void thePlotsTakeTheFocusWithTabAndZoomWithKeys();
    void theViewMenuHidesAndShowsThePlots();
    void typedNumbersInTheFileForm_data();
    void typedNumbersInTheFileForm();
    void aDecimalCommaIsSavedAsAPoint();
    void aThousandsSeparatorIsRefusedWithAMessage();
};

void TestSpreadsheetKeys::aRowOfNumbersTypedWithTabsLandsInMainFrequencyAndTheHarmonics() {
    KeysWindow w;
    QVERIFY(w.Show());
    w.Current(0, kColMainFrequency);
    QStringList typed{"220"};
    // k runs 2 to 25, adding 200 up to 2500, so 25 values land in columns 4 through 28.
    for (int k = 2; k <= 25; ++k) typed << QString::number(100 * k);
    for (int i = 0; i < typed.size(); ++i) {
        TypeIntoFocus(typed.at(i));
        // Tab after every value but the last, which Return commits.
        Key(i + 1 < typed.size() ? Qt::Key_Tab : Qt::Key_Return);
    }
    for (int i = 0; i < typed.size(); ++i)
        QTRY_COMPARE(Cell(w.dlg, 0, kColMainFrequency + i), typed.at(i));
    // The next row, in the column where the row began.
    QTRY_COMPARE(w.CurrentCell(), w.At(1, kColMainFrequency));
    QVERIFY(w.GridHasFocus());
    // Column 4 + 25 = 29 must stay empty: the last value did not run past the typed row.
    QCOMPARE(Cell(w.dlg, 0, kColMainFrequency + typed.size()), QString());  // phase 1
}

void TestSpreadsheetKeys::enterAfterARunOfTabsReturnsToTheColumnWhereTheRunBegan_data() {
    QTest::addColumn<bool>("typing");
    QTest::addColumn<bool>("clickBetween");
    QTest::addColumn<int>("column");  // where Enter lands, one row down
    // In the first two rows Enter goes back to the column where the Tabs began; in the third the
    // mouse-like move lands on column 4 and Enter goes straight down from there.
    QTest::newRow("entries typed with Tab between them") << true << false << kColMainVolume;
    QTest::newRow("Tab over cells without typing") << false << false << kColMainVolume;
    QTest::newRow("a move by the mouse ends the run") << true << true << kColMainVolume + 3;
}

void TestSpreadsheetKeys::enterAfterARunOfTabsReturnsToTheColumnWhereTheRunBegan() {
    QFETCH(bool, typing);
    QFETCH(bool, clickBetween);
    QFETCH(int, column);
    KeysWindow w;
    QVERIFY(w.Show());
    w.Current(1, kColMainVolume);
    // Three Tabs walk from column 1 to 4, typing 7, 8 and 9 into columns 1 to 3 when typing is on.
    for (int i = 0; i < 3; ++i) {
        if (typing) TypeIntoFocus(QString::number(i + 7));
        Key(Qt::Key_Tab);
        QTRY_COMPARE(w.CurrentCell(), w.At(1, kColMainVolume + i + 1));
    }
    if (clickBetween) {  // away and back, not by the keys
        // Two direct current-cell changes, away and back, stand in for mouse clicks and must end
        // the Tab run.
        w.Current(0, 0);
        w.Current(1, kColMainVolume + 3);
    }
    Key(Qt::Key_Return);
    QTRY_COMPARE(w.CurrentCell(), w.At(2, column));
    if (typing) QCOMPARE(Cell(w.dlg, 1, kColMainVolume), QStringLiteral("7"));
    // Shift+Enter goes back up; the run is over, so the column stays.
    Key(Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(w.CurrentCell(), w.At(1, column));
}

void TestSpreadsheetKeys::arrowsCommitAnEntryAndMove_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // From row 2, column 5, each arrow moves one cell: Right to column 6, Left to 4, Up to row 1,
    // Down to row 3.
    QTest::newRow("Right") << int(Qt::Key_Right) << 2 << kColHarmonic2 + 1;
    QTest::newRow("Left") << int(Qt::Key_Left) << 2 << kColHarmonic2 - 1;
    QTest::newRow("Up") << int(Qt::Key_Up) << 1 << kColHarmonic2;
    QTest::newRow("Down") << int(Qt::Key_Down) << 3 << kColHarmonic2;
}

void TestSpreadsheetKeys::arrowsCommitAnEntryAndMove() {
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, column);
    KeysWindow w;
    QVERIFY(w.Show());
    w.Current(2, kColHarmonic2);
    // Typing into a cell without F2 starts an entry, so the arrow that follows commits it instead
    // of moving a text cursor.
    TypeIntoFocus(QStringLiteral("8000"));
    Key(key);
    QTRY_COMPARE(Cell(w.dlg, 2, kColHarmonic2), QStringLiteral("8000"));
    QTRY_COMPARE(w.CurrentCell(), w.At(row, column));
    // The editor has closed and the grid holds the focus again, ready for the next entry.
    QTRY_VERIFY(w.GridHasFocus());
    // The next number starts an entry of its own.
    TypeIntoFocus(QStringLiteral("220"));
    Key(key);
    QTRY_COMPARE(Cell(w.dlg, row, column), QStringLiteral("220"));
    // The second entry started fresh in the new cell and left the first cell's value alone.
    QCOMPARE(Cell(w.dlg, 2, kColHarmonic2), QStringLiteral("8000"));
}

void TestSpreadsheetKeys::f2EditsInPlaceWhereTheArrowsMoveTheTextCursor() {
    KeysWindow w;
    QVERIFY(w.Show());
    w.Current(0, kColMainVolume);
    // setData bypasses the keys so the edit starts from a known "12".
    QVERIFY(w.dlg.Model()->setData(w.At(0, kColMainVolume), QStringLiteral("12")));
    Key(Qt::Key_F2);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
    Key(Qt::Key_Home);
    Key(Qt::Key_Right);
    TypeIntoFocus(QStringLiteral("9"));  // 1|2 -> 19|2
    Key(Qt::Key_Left);
    TypeIntoFocus(QStringLiteral("4"));  // 1|92 -> 14|92
    // The final text 014925 depends on Up jumping to the start and Down to the end of the text
    // while the current cell stays put.
    Key(Qt::Key_Up);                     // to the start
    TypeIntoFocus(QStringLiteral("0"));
    Key(Qt::Key_Down);  // to the end
    TypeIntoFocus(QStringLiteral("5"));
    QCOMPARE(w.CurrentCell(), w.At(0, kColMainVolume));  // the arrows stayed in the text
    QVERIFY(!w.GridHasFocus());
    Key(Qt::Key_Return);
    QTRY_COMPARE(Cell(w.dlg, 0, kColMainVolume), QStringLiteral("014925"));
    QTRY_COMPARE(w.CurrentCell(), w.At(1, kColMainVolume));

    // A double click edits in place as well.
    w.Current(0, kColMainVolume);
    const QPoint center = w.dlg.Grid()->visualRect(w.At(0, kColMainVolume)).center();
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // no double click with the F2 above
    // A single click first makes the cell current, then the double click opens the editor.
    QTest::mouseClick(w.dlg.Grid()->viewport(), Qt::LeftButton, {}, center);
    QTest::mouseDClick(w.dlg.Grid()->viewport(), Qt::LeftButton, {}, center);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
    // End then Left puts the cursor before the last digit, so "." turns 014925 into 01492.5.
    Key(Qt::Key_End);
    Key(Qt::Key_Left);
    TypeIntoFocus(QStringLiteral("."));
    // Tab commits as Return does but moves one column right instead of one row down.
    Key(Qt::Key_Tab);
    QTRY_COMPARE(Cell(w.dlg, 0, kColMainVolume), QStringLiteral("01492.5"));
    QTRY_COMPARE(w.CurrentCell(), w.At(0, kColMainVolume + 1));
}

void TestSpreadsheetKeys::escapeDropsTheEntry() {
    KeysWindow w;
    QVERIFY(w.Show());
    w.Current(3, kColMainVolume);
    TypeIntoFocus(QStringLiteral("999"));
    Key(Qt::Key_Escape);
    QTRY_VERIFY(w.GridHasFocus());
    // Row 3's Main Volume is still the 4 that Show wrote, so the typed 999 never reached the
    // model.
    QCOMPARE(Cell(w.dlg, 3, kColMainVolume), QStringLiteral("4"));
    QCOMPARE(w.CurrentCell(), w.At(3, kColMainVolume));
    QVERIFY(!w.dlg.IsModified());
    // The Escape went to the entry and did not also close the window.
    QVERIFY(w.dlg.isVisible());
}

void TestSpreadsheetKeys::ctrlTabLeavesTheGridAndShiftTabMovesLeft() {
    KeysWindow w;
    QVERIFY(w.Show());
    w.Current(0, kColMainVolume);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(w.CurrentCell(), w.At(0, kColMainVolume - 1));
    // At column 0 Shift+Tab keeps the cell and the focus in the grid rather than leaving it.
    Key(Qt::Key_Tab, Qt::ShiftModifier);  // the first column: it stays
    QCOMPARE(w.CurrentCell(), w.At(0, 0));
    QVERIFY(w.GridHasFocus());
    Key(Qt::Key_Tab, Qt::ControlModifier);
    // Ctrl+Tab is the key that leaves the grid; the next widget is the one named "duration".
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("duration"));
}

void TestSpreadsheetKeys::theCurrentCellStaysOnTheRowTheUserActedOn_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("volume");  // of the current cell's row afterwards
    QTest::addColumn<int>("row");
    // Row 2 starts with Main Volume 3. The volume column tells which voice is current afterwards:
    // 3 where the cell followed its row, 4 where the row below moved up after a delete.
    QTest::newRow("Alt+Up moves the row and the cell with it")
        << QKeySequence(Qt::ALT | Qt::Key_Up) << "3" << 1;
    QTest::newRow("Alt+Down moves the row and the cell with it")
        << QKeySequence(Qt::ALT | Qt::Key_Down) << "3" << 3;
    QTest::newRow("Ctrl++ inserts a row above, the cell stays on its row")
        << QKeySequence(Qt::CTRL | Qt::Key_Plus) << "3" << 3;
    QTest::newRow("Duplicate Row keeps the cell on the original")
        << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D) << "3" << 2;
    QTest::newRow("Ctrl+- puts the cell on the row that took the deleted one's place")
        << QKeySequence(Qt::CTRL | Qt::Key_Minus) << "4" << 2;
}

void TestSpreadsheetKeys::theCurrentCellStaysOnTheRowTheUserActedOn() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, volume);
    QFETCH(int, row);
    KeysWindow w;
    QVERIFY(w.Show());
    w.Current(2, kColMainFrequency);  // the voice of Main Volume 3
    // Only the first combination of the sequence is used, split into key and modifiers for Key.
    const QKeyCombination key = keys[0];
    Key(key.key(), key.keyboardModifiers());
    QTRY_COMPARE(w.CurrentCell(), w.At(row, kColMainFrequency));
    QCOMPARE(Cell(w.dlg, row, kColMainVolume), volume);
    // The next typed value lands in that voice.
    TypeIntoFocus(QStringLiteral("330"));
    Key(Qt::Key_Return);
    QTRY_COMPARE(Cell(w.dlg, row, kColMainFrequency), QStringLiteral("330"));
}

void TestSpreadsheetKeys::everyMenuLabelAndButtonHasAUniqueAltKey() {
    TestableDlg dlg;
    QStringList faults;
    // One map for the whole window: menu titles, labels with a buddy and buttons compete for the
    // same Alt letters, while menu entries are checked per menu by CheckMenu.
    std::map<QChar, QString> window;  // Alt keys of the menu bar, the labels and the buttons
    const auto take = [&](const QString& text, const QString& what) {
        const QChar key = Mnemonic(text);
        if (key.isNull()) {
            faults << what + " " + text + " has no Alt key";
        } else if (!window.emplace(key, text).second) {
            faults << "window: " + text + " and " + window[key];
        }
    };
    for (QAction* action : dlg.MenuBar()->actions()) {
        if (action->menu() == nullptr) continue;
        take(action->text(), "menu");
        CheckMenu(action->menu(), faults);
    }
    for (QLabel* label : dlg.findChildren<QLabel*>())
        if (label->buddy() != nullptr) take(label->text(), "label");
    // The sound panel's buttons, outside the tab chain, are reached by their shortcuts (F5);
    // they show their action's text without an Alt key.
    for (QAbstractButton* button : dlg.findChildren<QAbstractButton*>()) {
        const bool focusable = button->focusPolicy() != Qt::NoFocus;
        // A button without focus is checked only when it has an & anyway, then its letter must
        // still be unique; a focusable button with text must have one.
        if (!button->text().isEmpty() && (focusable || !Mnemonic(button->text()).isNull()))
            take(button->text(), "button");
    }
    // The window's own context menu and the grid's.
    QMenu context;
    context.setTitle("context menu");
    // The window's and the grid's actions go into temporary menus only so CheckMenu can check them
    // the same way as the menu bar.
    context.addActions(dlg.actions());
    CheckMenu(&context, faults);
    QMenu gridMenu;
    gridMenu.setTitle("grid menu");
    gridMenu.addActions(dlg.Grid()->actions());
    CheckMenu(&gridMenu, faults);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));

    // Alt+E, W reaches Choose Wave File; the View menu keeps off Volume Adjust's V.
    auto* edit = dlg.findChild<QMenu*>("editMenu");
    QAction* w = nullptr;
    // The last entry of the Edit menu whose letter is w is kept; uniqueness was checked above.
    for (QAction* action : edit->actions())
        if (Mnemonic(action->text()) == QLatin1Char('w')) w = action;
    QVERIFY(w != nullptr);
    QCOMPARE(w->objectName(), QStringLiteral("chooseWaveFileAction"));
    QVERIFY(dlg.findChild<QMenu*>("viewMenu") != nullptr);
    QVERIFY(dlg.findChild<QMenu*>("soundMenu") != nullptr);
    // operator[] inserts an empty text when nothing took 'v', and then contains fails.
    QVERIFY(window[QLatin1Char('v')].contains("Volume"));
}

void TestSpreadsheetKeys::spacePressesAFocusedButtonAndPlaysElsewhere() {
    KeysWindow w;
    QVERIFY(w.Show());
    // Counts each trigger of the play/stop action, so Space presses that reach a button or a text
    // field must leave the count unchanged.
    QSignalSpy plays(w.dlg.Sound()->PlayStopAction(), &QAction::triggered);
    auto* check = Child<QCheckBox>(w.dlg, "playWaveFile");
    const bool checked = check->isChecked();
    check->setFocus();
    QTRY_VERIFY(check->hasFocus());
    Key(Qt::Key_Space);
    // Space on the focused check box toggles it rather than playing.
    QCOMPARE(check->isChecked(), !checked);
    auto* makeWave = Child<QPushButton>(w.dlg, "makeWaveFile");
    makeWave->setFocus();
    QTRY_VERIFY(makeWave->hasFocus());
    Key(Qt::Key_Space);
    QTRY_COMPARE(w.dlg.outputPathAsked, 1);  // pressed; the test answers Cancel
    QCOMPARE(plays.count(), 0);

    w.dlg.Grid()->setFocus();
    QTRY_VERIFY(w.GridHasFocus());
    Key(Qt::Key_Space);
    // Space with the grid focused and no entry open plays.
    QCOMPARE(plays.count(), 1);
    w.dlg.Sound()->Waveform()->setFocus();
    QTRY_VERIFY(w.dlg.Sound()->Waveform()->hasFocus());
    Key(Qt::Key_Space);
    QCOMPARE(plays.count(), 2);
    // A typed space in a field stays text.
    auto* volume = Child<QLineEdit>(w.dlg, "volumeAdjust");
    volume->setFocus();
    QTRY_VERIFY(volume->hasFocus());
    Key(Qt::Key_Space);
    // Space in the Volume Adjust field is typed as text and does not play.
    QCOMPARE(plays.count(), 2);
}

void TestSpreadsheetKeys::thePlotsTakeTheFocusWithTabAndZoomWithKeys() {
    KeysWindow w;
    QVERIFY(w.Show());
    Child<QPushButton>(w.dlg, "saveTable")->setFocus();
    QTRY_VERIFY(Child<QPushButton>(w.dlg, "saveTable")->hasFocus());
    // The tab chain runs from the Save Table button to the waveform and then to the spectrum.
    Key(Qt::Key_Tab);
    WaveformView* waveform = w.dlg.Sound()->Waveform();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(waveform));
    Key(Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.dlg.Sound()->Spectrum()));
    QVERIFY(waveform->focusPolicy() & Qt::TabFocus);
    waveform->setFocus();
    QTRY_VERIFY(waveform->hasFocus());
    // The zoom keys reach the waveform and no shortcut of the window.
    const int rows = w.dlg.Model()->rowCount();
    // Plus, Minus and 0 without modifiers; an unchanged row count shows they did not reach a row
    // command.
    for (const int key : {int(Qt::Key_Plus), int(Qt::Key_Minus), int(Qt::Key_0)}) Key(key);
    QCOMPARE(w.dlg.Model()->rowCount(), rows);
    QVERIFY(waveform->hasFocus());

    // The spectrum zooms its frequency axis: + halves the octaves shown about the middle,
    // - doubles them, 0 shows 20 Hz to 48 kHz again.
    SpectrumView* spectrum = w.dlg.Sound()->Spectrum();
    spectrum->setFocus();
    QTRY_VERIFY(spectrum->hasFocus());
    const auto octaves = [spectrum] {
        // Width of the shown range in octaves, log2 of the frequency ratio; the middle below is
        // their geometric mean.
        return std::log2(spectrum->HighestShown() / spectrum->LowestShown());
    };
    // The range shown when the test starts, whatever it is, serves as the reference.
    const double whole = octaves();
    const double middle = std::sqrt(spectrum->HighestShown() * spectrum->LowestShown());
    Key(Qt::Key_Plus);
    QVERIFY(std::abs(octaves() - whole / 2) < 1e-9);
    QVERIFY(std::abs(std::sqrt(spectrum->HighestShown() * spectrum->LowestShown()) / middle - 1) <
            1e-9);
    Key(Qt::Key_Plus);
    // Two halvings and one doubling leave half the reference width.
    Key(Qt::Key_Minus);
    QVERIFY(std::abs(octaves() - whole / 2) < 1e-9);
    Key(Qt::Key_0);
    QCOMPARE(spectrum->LowestShown(), SpectrumView::kLowestFrequency);
    QCOMPARE(spectrum->HighestShown(), SpectrumView::kHighestFrequency);
    // Minus at the full axis keeps the highest frequency at its limit.
    Key(Qt::Key_Minus);  // never wider than the whole axis
    QCOMPARE(spectrum->HighestShown(), SpectrumView::kHighestFrequency);
    QCOMPARE(w.dlg.Model()->rowCount(), rows);
}

void TestSpreadsheetKeys::theViewMenuHidesAndShowsThePlots() {
    KeysWindow w;
    QVERIFY(w.Show());
    auto* show = Child<QAction>(w.dlg, "showSpectrumAction");
    QVERIFY(w.dlg.Sound()->Spectrum()->isVisible());
    // Triggering the checkable action twice hides and shows the spectrum again; the other View
    // actions are only checked to exist.
    show->trigger();
    QVERIFY(!w.dlg.Sound()->Spectrum()->isVisible());
    show->trigger();
    QVERIFY(w.dlg.Sound()->Spectrum()->isVisible());
    for (const char* name :
         {"showWaveformAction", "zoomInAction", "zoomOutAction", "zoomToFitAction"})
        QVERIFY(w.dlg.findChild<QAction*>(name) != nullptr);
}

void TestSpreadsheetKeys::typedNumbersInTheFileForm_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    // An empty file form marks a refused entry, so every refused row expects an empty text.
    QTest::addColumn<QString>("fileForm");  // empty: refused
    QTest::newRow("de: a decimal comma becomes a point") << "de_DE"
                                                         << "220,5"
                                                         << "220.5";
    QTest::newRow("de: a point is a decimal mark too") << "de_DE"
                                                       << "220.5"
                                                       << "220.5";
    QTest::newRow("de: a point and a comma hold a separator") << "de_DE"
                                                              << "1.000,5"
                                                              << "";
    QTest::newRow("de: one point before three digits may be a thousand") << "de_DE"
                                                                         << "1.000"
                                                                         << "";
    QTest::newRow("de: a leading zero groups nothing") << "de_DE"
                                                       << "0.050"
                                                       << "0.050";
    QTest::newRow("de: two points are refused") << "de_DE"
                                                << "1.2.3"
                                                << "";
    QTest::newRow("de: two commas are refused") << "de_DE"
                                                << "1,2,3"
                                                << "";
    QTest::newRow("de: text after the number is kept") << "de_DE"
                                                       << "2,5s"
                                                       << "2.5s";
    QTest::newRow("fr: a space between digits groups them") << "fr_FR"
                                                            << "1 000,5"
                                                            << "";
    QTest::newRow("fr: a decimal comma") << "fr_FR"
                                         << "0,05"
                                         << "0.05";
    QTest::newRow("en: every text as typed") << "en_US"
                                             << "1,000.5"
                                             << "1,000.5";
    QTest::newRow("en: a point") << "en_US"
                                 << "1.000"
                                 << "1.000";
}

void TestSpreadsheetKeys::typedNumbersInTheFileForm() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, fileForm);
    const QLocale l(locale);
    const TypedNumber number = FileFormOfTypedNumber(typed, l);
    QCOMPARE(number.text, fileForm);
    QCOMPARE(number.Refused(), fileForm.isEmpty());
    // A refusal message quotes the typed text.
    if (number.Refused()) QVERIFY(number.problem.contains(typed));
    // What is shown reads back as the same text.
    if (!number.Refused()) {
        // The round trip holds: the form shown to the user in that locale parses back to the same
        // file form.
        QCOMPARE(FileFormOfTypedNumber(ShownNumber(fileForm, l), l).text, fileForm);
    }
}

void TestSpreadsheetKeys::aDecimalCommaIsSavedAsAPoint() {
    // The default locale stays German until the end of the test; declared first, it outlives the
    // window.
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KeysWindow w;
    QVERIFY(w.Show());
    w.Current(0, kColMainFrequency);
    TypeIntoFocus(QStringLiteral("220,5"));
    Key(Qt::Key_Return);
    QTRY_COMPARE(Cell(w.dlg, 0, kColMainFrequency), QStringLiteral("220.5"));
    // Shown, and edited, with the comma.
    w.Current(0, kColMainFrequency);
    Key(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    // Stored as 220.5, the cell is shown in the editor with the locale's comma.
    QCOMPARE(editor->text(), QStringLiteral("220,5"));
    // Escape closes the editor without a change.
    Key(Qt::Key_Escape);

    auto* volume = Child<QLineEdit>(w.dlg, "volumeAdjust");
    volume->setFocus();
    volume->selectAll();
    // Types straight into the field instead of the focus widget.
    QTest::keyClicks(volume, QStringLiteral("0,05"));
    const QString path = dir.filePath("komma.brimsol.csv");
    QVERIFY(w.dlg.SaveTableFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    // The file holds points in both the setting line and the table row, whatever the locale.
    QVERIFY2(saved.contains("\nVolume Adjust,0.05\n"), qPrintable(saved));
    QVERIFY2(saved.contains(",220.5,"), qPrintable(saved));
    QCOMPARE(w.dlg.VolumeAdjust(), 0.05);
    QCOMPARE(w.dlg.warnings, QStringList());
    // Opened again, the field shows the comma.
    QVERIFY(w.dlg.OpenTableFile(path));
    QCOMPARE(volume->text(), QStringLiteral("0,05"));
    QCOMPARE(Cell(w.dlg, 0, kColMainFrequency), QStringLiteral("220.5"));
}

void TestSpreadsheetKeys::aThousandsSeparatorIsRefusedWithAMessage() {
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KeysWindow w;
    QVERIFY(w.Show());
    w.Current(0, kColMainFrequency);
    const QString before = Cell(w.dlg, 0, kColMainFrequency);
    TypeIntoFocus(QStringLiteral("1.000,5"));
    Key(Qt::Key_Return);
    QTRY_VERIFY(Child<QLabel>(w.dlg, "status")->text().contains("thousands separator"));
    // The refused entry leaves the cell as it was and the table unmodified.
    QCOMPARE(Cell(w.dlg, 0, kColMainFrequency), before);
    QVERIFY(!w.dlg.IsModified());

    auto* volume = Child<QLineEdit>(w.dlg, "volumeAdjust");
    volume->setFocus();
    volume->selectAll();
    QTest::keyClicks(volume, QStringLiteral("1.000,5"));
    // With the output path set beforehand, an outputPathAsked of 0 shows the refused volume
    // stopped the command before it asked for a path.
    w.dlg.outputPath = dir.filePath("out.wav");
    w.dlg.OnMakeWaveFile();
    QCOMPARE(w.dlg.outputPathAsked, 0);
    QCOMPARE(w.dlg.warnings.size(), 1);
    QVERIFY2(w.dlg.warnings.front().contains("\"1.000,5\" may hold a thousands separator"),
             qPrintable(w.dlg.warnings.front()));
    // Saving refuses too, and neither the table nor the wave file is written.
    QVERIFY(!w.dlg.SaveTableFile(dir.filePath("t.brimsol.csv")));
    QVERIFY(!QFile::exists(dir.filePath("t.brimsol.csv")));
    QVERIFY(!QFile::exists(dir.filePath("out.wav")));
}

// QTEST_MAIN creates the application object and runs every private slot in order; the moc include
// is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestSpreadsheetKeys)
#include "test_spreadsheet_keys.moc"
