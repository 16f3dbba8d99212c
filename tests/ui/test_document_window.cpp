// The main window as a document editor: the menu bar and its shortcuts, the title and its
// mark, Save in place, the three-way question, the settings kept in the table file, tables
// saved into other folders and tables whose files are missing, the keys of the grid, the hints
// of a refused edit, and the window on a 1024x768 screen.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <vector>

#include "SoundPanel.h"
#include "SpectrumView.h"
#include "TestableDlg.h"
#include "ToneTableModel.h"

namespace {

// Two minutes for each render run, in the window or by brimsol-render.
constexpr int kRunTimeoutMs = 120000;
// The en dash between the table's name and "Brimsol" in each title below.
const QString kDash = QStringLiteral("\u2013");

QString Cell(const CBrimsolDlg& dlg, int tableRow, int column) {
    return QString::fromStdString(dlg.Model()->Table().CellText(tableRow, column));
}

void SetCell(CBrimsolDlg& dlg, int tableRow, int column, const QString& text) {
    if (!dlg.Model()->setData(dlg.Model()->index(tableRow - 1, column), text, Qt::EditRole))
        qFatal("cell (%d, %d) refused %s", tableRow, column, qPrintable(text));
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(text);
}

/// Copies the example table and the wave files it names (all but `leaveOut`) into `folder`.
void CopyExample(const QString& folder, const QStringList& leaveOut = {}) {
    // mkpath makes every missing folder on the way; QFile::copy does not replace a file, so an
    // earlier copy is removed first.
    QDir().mkpath(folder);
    for (const char* name : {"chord.csv", "am.wav", "fm.wav", "shape.wav"}) {
        // Names are matched exactly: leaving out {"am.wav"} gives a chord.csv that names a file
        // that is not there.
        if (leaveOut.contains(QLatin1String(name))) continue;
        const QString to = folder + "/" + name;
        QFile::remove(to);
        if (!QFile::copy(QStringLiteral(BRIMSOL_EXAMPLES_DIR "/") + name, to))
            qFatal("cannot copy %s", name);
    }
}

template <typename T>
T* Child(const QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no child %s", name);
    return child;
}

QString StatusText(const CBrimsolDlg& dlg) {
    return Child<QLabel>(dlg, "status")->text();
}

/// Make Wave File into `output`, waiting for the run to end.
bool MakeWaveFile(TestableDlg& dlg, const QString& output) {
    // The spy exists before the run starts, so a finish signalled while OnMakeWaveFile is still
    // running is recorded too.
    QSignalSpy finished(&dlg, &CBrimsolDlg::MakeWaveFinished);
    dlg.outputPath = output;
    dlg.OnMakeWaveFile();
    // A finish that was seen counts even when wait reports none; success is only the output file's
    // existing, so a run that ends without writing returns false.
    if (!finished.wait(kRunTimeoutMs) && finished.isEmpty()) return false;
    return QFile::exists(output);
}

/// Sends each character to whatever widget has the focus at that moment, as a keyboard does.
void TypeIntoFocus(const QString& text) {
    // The first key can open a cell editor and move the focus into it; looking the focus up again
    // for each key lets the rest reach that editor. Only Latin-1 characters are sent.
    for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

}  // namespace

// The data slots give rows to the slot after them; m_dir is shared by all tests, so each names its
// own files and folders.
class TestDocumentWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void theMenuBarHoldsTheCommandsWithTheirShortcuts_data();
    void theMenuBarHoldsTheCommandsWithTheirShortcuts();
    void everyLabelButtonAndMenuHasAMnemonic();
    void theTitleNamesTheTableAndMarksUnsavedChanges();
    void saveWritesInPlaceOnceTheTableHasAFile();
    void theSettingsTravelWithTheTable();
    void aTableWithoutSettingsOpensWithTheDefaults();
    void aFieldThatFailsItsCheckStopsSaveAndSaysWhy();
    void newAndOpenAskBeforeChangesAreLost_data();
    void newAndOpenAskBeforeChangesAreLost();
    void openRecentReopensASavedTable();
    void aTableSavedIntoAnotherFolderStillNamesItsWaveFiles();
    void aTableSavedThroughALinkedFolderStillNamesItsWaveFiles();
    void aTableWithAMissingFileOpensMarkedListedAndRenders();
    void theFirstKeysTypedAfterAClickAlwaysLand_data();
    void theFirstKeysTypedAfterAClickAlwaysLand();
    void ctrlTabAndCtrlShiftTabLeaveTheGrid_data();
    void ctrlTabAndCtrlShiftTabLeaveTheGrid();
    void enterAndArrowsMoveWithinTheGrid();
    void theSpectrumMarksThePartialsOfTheCurrentRow();
    void aRefusedEditKeepsItsTextAndTheStatusLineSaysWhy_data();
    void aRefusedEditKeepsItsTextAndTheStatusLineSaysWhy();
    void headerTooltipsGiveTheUnitAndTheRange_data();
    void headerTooltipsGiveTheUnitAndTheRange();
    void theWindowWorksOnA1024x768Screen();
    void theWindowRemembersItsSize();
    void aTableEditedInLibreOfficeCalcOpensAndRendersTheSame();

private:
    QTemporaryDir m_dir;
};

void TestDocumentWindow::initTestCase() {
    // Recent files and the window's size go to a scratch settings file.
    QStandardPaths::setTestModeEnabled(true);
}

// Each test starts with no recent files and no remembered size.
void TestDocumentWindow::init() {
    QSettings().clear();
}

void TestDocumentWindow::theMenuBarHoldsTheCommandsWithTheirShortcuts_data() {
    // The menu's title and the action's text as shown, with their mnemonics, and the shortcut it
    // must have; an empty QKeySequence means no shortcut at all.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("New") << "&File"
                         << "&New" << QKeySequence(Qt::CTRL | Qt::Key_N);
    QTest::newRow("Open") << "&File"
                          << "&Open..." << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("Open Recent") << "&File"
                                 << "Open &Recent" << QKeySequence();
    QTest::newRow("Save") << "&File"
                          << "&Save" << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("Save As") << "&File"
                             << "Save &As..." << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QTest::newRow("Make Wave File") << "&File"
                                    << "&Make Wave File..." << QKeySequence(Qt::CTRL | Qt::Key_R);
    QTest::newRow("Quit") << "&File"
                          << "&Quit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("Manual") << "&Help"
                            << "Brimsol &Manual" << QKeySequence(Qt::Key_F1);
    QTest::newRow("What's This") << "&Help"
                                 << "&What's This?" << QKeySequence(Qt::SHIFT | Qt::Key_F1);
    QTest::newRow("About") << "&Help"
                           << "&About Brimsol..." << QKeySequence();
}

void TestDocumentWindow::theMenuBarHoldsTheCommandsWithTheirShortcuts() {
    QFETCH(QString, menu);
    QFETCH(QString, text);
    QFETCH(QKeySequence, keys);
    TestableDlg dlg;
    QMenuBar* bar = dlg.MenuBar();
    QVERIFY(bar != nullptr);
    QStringList menus;
    for (QAction* action : bar->actions()) menus << action->text();
    // The order of the menus is only checked at its ends: File first, Help last.
    QCOMPARE(menus.first(), QStringLiteral("&File"));
    QCOMPARE(menus.last(), QStringLiteral("&Help"));
    QAction* found = nullptr;
    for (QAction* top : bar->actions()) {
        if (top->text() != menu) continue;
        // Looks through the one menu with the row's title; of two actions with the same text, the
        // last one is kept.
        for (QAction* action : top->menu()->actions())
            if (action->text() == text) found = action;
    }
    QVERIFY2(found != nullptr, qPrintable(text));
    QCOMPARE(found->shortcut(), keys);
}

void TestDocumentWindow::everyLabelButtonAndMenuHasAMnemonic() {
    TestableDlg dlg;
    QStringList texts;
    // Collected are labels with a buddy, buttons with text that are not tool buttons, and the menu
    // titles.
    for (QLabel* label : dlg.findChildren<QLabel*>())
        if (label->buddy() != nullptr) texts << label->text();
    // The sound panel's tool buttons take no focus; F5, F6 and Space reach them.
    for (QAbstractButton* button : dlg.findChildren<QAbstractButton*>())
        if (!button->text().isEmpty() && qobject_cast<QToolButton*>(button) == nullptr)
            texts << button->text();
    for (QAction* top : dlg.MenuBar()->actions()) texts << top->text();
    // At least nine texts, so an empty or nearly empty window cannot pass the checks below.
    QVERIFY(texts.size() >= 9);
    QStringList keys;
    for (const QString& text : texts) {
        // The key is the character after the first '&', lowercased: "V&iew" gives 'i'; a text
        // without '&', or with it last, fails and is named.
        const qsizetype at = text.indexOf('&');
        QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
        keys << text.at(at + 1).toLower();
    }
    // No two of the window's own controls share a key.
    QStringList unique = keys;
    unique.removeDuplicates();
    QCOMPARE(unique.size(), keys.size());
}

void TestDocumentWindow::theTitleNamesTheTableAndMarksUnsavedChanges() {
    TestableDlg dlg;
    // Qt shows "[*]" as "*" while the window is modified and hides it otherwise.
    QCOMPARE(dlg.windowTitle(), "Untitled[*] " + kDash + " Brimsol");
    QVERIFY(!dlg.isWindowModified());
    SetCell(dlg, 1, 4, "440");
    QVERIFY(dlg.isWindowModified());

    dlg.tableToSave = m_dir.filePath("titled.csv");
    // OnSave asks for a name, since the table has no file, and takes tableToSave as the answer.
    QVERIFY(dlg.OnSave());
    QCOMPARE(dlg.windowTitle(), "titled.csv[*] " + kDash + " Brimsol");
    QVERIFY(!dlg.isWindowModified());
    // The table's path is kept absolute, though the answer could be given any way.
    QCOMPARE(dlg.TablePath(), QFileInfo(m_dir.filePath("titled.csv")).absoluteFilePath());

    Child<QLineEdit>(dlg, "harmonicN")->setFocus();
    // A typed field counts as a change, though the table is as saved.
    QTest::keyClicks(Child<QLineEdit>(dlg, "harmonicN"), "2");
    QVERIFY(dlg.isWindowModified());

    TestableDlg other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(other.OpenTableFile(m_dir.filePath("titled.csv")));
    QCOMPARE(other.windowTitle(), "titled.csv[*] " + kDash + " Brimsol");
    QVERIFY(!other.isWindowModified());
    // Ctrl+N on an unmodified table needs no answer: the title goes back to Untitled and the table
    // has no path.
    QTest::keyClick(other.Grid(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(other.windowTitle(), "Untitled[*] " + kDash + " Brimsol");
    QVERIFY(other.TablePath().isEmpty());
}

void TestDocumentWindow::saveWritesInPlaceOnceTheTableHasAFile() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const QString path = m_dir.filePath("in-place.csv");
    dlg.tableToSave = path;
    SetCell(dlg, 1, 4, "440");
    QTest::keyClick(dlg.Grid(), Qt::Key_S, Qt::ControlModifier);
    // The first Ctrl+S asks for a name once; "sine.wav,,,,440" is the new table's first voice with
    // only its frequency set.
    QCOMPARE(dlg.tableToSaveAsked, 1);
    QVERIFY(ReadAll(path).contains("sine.wav,,,,440"));

    dlg.tableToSave = m_dir.filePath("never-asked.csv");
    SetCell(dlg, 1, 4, "880");
    QTest::keyClick(dlg.Grid(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dlg.tableToSaveAsked, 1);  // no name asked for a second time
    QVERIFY(ReadAll(path).contains("sine.wav,,,,880"));
    // The answer held for a question that never came is never used.
    QVERIFY(!QFile::exists(dlg.tableToSave));
    QVERIFY(!dlg.IsModified());

    // Save As always asks, and the table's file is the new one from then on.
    QTest::keyClick(dlg.Grid(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+S asks again even though the table has a file.
    QCOMPARE(dlg.tableToSaveAsked, 2);
    QVERIFY(QFile::exists(dlg.tableToSave));
    QCOMPARE(QFileInfo(dlg.TablePath()).fileName(), QStringLiteral("never-asked.csv"));
}

void TestDocumentWindow::theSettingsTravelWithTheTable() {
    const QString path = m_dir.filePath("settings.csv");
    {
        TestableDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        Child<QLineEdit>(dlg, "duration")->setText("2.5");
        Child<QLineEdit>(dlg, "harmonicN")->setText("3");
        Child<QLineEdit>(dlg, "volumeAdjust")->setText("-0.5");
        Child<QCheckBox>(dlg, "playWaveFile")->setChecked(false);
        // SaveTableFile writes to the path given, with no question.
        QVERIFY(dlg.SaveTableFile(path));
        QCOMPARE(dlg.warnings, QStringList());
    }
    QVERIFY(
        ReadAll(path).startsWith("Duration (in seconds),2.5\n"
                                 "Main Freq starts at harmonic N,3\n"
                                 "Volume Adjust,-0.5\n"
                                 "Play Wave File,no\n"
                                 "Wave file name,"));
    TestableDlg dlg;
    QVERIFY(dlg.OpenTableFile(path));
    QCOMPARE(Child<QLineEdit>(dlg, "duration")->text(), QStringLiteral("2.5"));
    QCOMPARE(Child<QLineEdit>(dlg, "harmonicN")->text(), QStringLiteral("3"));
    QCOMPARE(Child<QLineEdit>(dlg, "volumeAdjust")->text(), QStringLiteral("-0.5"));
    QVERIFY(!Child<QCheckBox>(dlg, "playWaveFile")->isChecked());
    // The getters give the parsed values, not only the fields' text.
    QCOMPARE(dlg.Duration(), 2.5);
    QCOMPARE(dlg.HarmonicN(), 3);
    QCOMPARE(dlg.VolumeAdjust(), -0.5);
    QVERIFY(!dlg.PlayWaveFile());
    QVERIFY(!dlg.IsModified());

    // The dialog renders with the file's settings: 2.5 s, and nothing is played.
    QVERIFY(MakeWaveFile(dlg, m_dir.filePath("settings.wav")));
    QCOMPARE(dlg.played, QStringList());
    // 2.5 s making 240000 samples gives 96000 samples a second.
    QVERIFY2(StatusText(dlg).contains("240000 samples"), qPrintable(StatusText(dlg)));

    // brimsol-render reads them too; its options override them.
    for (const bool overridden : {false, true}) {
        const QString out = m_dir.filePath(overridden ? "cli-overridden.wav" : "cli.wav");
        QStringList arguments{path, "-o", out, "-q"};
        if (overridden)
            arguments << "-d"
                      << "0.5";
        QProcess cli;
        // Runs the command-line renderer on the same table, with the path given at build time.
        cli.start(QStringLiteral(BRIMSOL_RENDER_PATH), arguments);
        QVERIFY(cli.waitForFinished(kRunTimeoutMs));
        QCOMPARE(cli.exitCode(), 0);
        if (overridden)  // 0.5 s instead of 2.5 s
            QCOMPARE(ReadAll(m_dir.filePath("settings.wav")).size() - ReadAll(out).size(),
                     2 * (240000 - 48000));
        else
            QCOMPARE(ReadAll(out), ReadAll(m_dir.filePath("settings.wav")));
    }
}

void TestDocumentWindow::aTableWithoutSettingsOpensWithTheDefaults() {
    const QString path = m_dir.filePath("plain.csv");
    // A header and one voice, with no settings rows.
    WriteText(path, "Wave file name,Main Volume\nsine.wav,100\n");
    TestableDlg dlg;
    // Fields set away from the defaults first, so that opening must visibly bring back 1 and a
    // checked box.
    Child<QLineEdit>(dlg, "duration")->setText("7");
    Child<QCheckBox>(dlg, "playWaveFile")->setChecked(false);
    QVERIFY(dlg.OpenTableFile(path));
    QCOMPARE(Child<QLineEdit>(dlg, "duration")->text(), QStringLiteral("1"));
    QCOMPARE(Child<QLineEdit>(dlg, "harmonicN")->text(), QStringLiteral("1"));
    QCOMPARE(Child<QLineEdit>(dlg, "volumeAdjust")->text(), QStringLiteral("1"));
    QVERIFY(Child<QCheckBox>(dlg, "playWaveFile")->isChecked());
}

void TestDocumentWindow::aFieldThatFailsItsCheckStopsSaveAndSaysWhy() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const QString path = m_dir.filePath("bad-field.csv");
    dlg.tableToSave = path;
    dlg.saveChoice = CBrimsolDlg::SaveChoice::Save;
    auto* duration = Child<QLineEdit>(dlg, "duration");
    duration->setFocus();
    duration->selectAll();
    // 5000 is outside the range the warning names, 0.001 to 1000.
    QTest::keyClicks(duration, "5000");
    dlg.close();  // Save is the answer; the save does not happen, so neither does the close
    QCOMPARE(dlg.saveAsked, 1);
    // The field's check speaks once, with its range; nothing is written and the window stays open
    // and modified.
    QCOMPARE(dlg.warnings, QStringList{"Please enter a number between 0.001 and 1000."});
    QVERIFY(!QFile::exists(path));
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.IsModified());
    // The focus goes back to the failing field, perhaps only after an event, so it is polled.
    QTRY_VERIFY(duration->hasFocus());
}

void TestDocumentWindow::newAndOpenAskBeforeChangesAreLost_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("saved");
    // For each of New and Open, three answers: the table replaced or not, and the save file
    // written or not.
    for (const char* command : {"New", "Open"}) {
        QTest::addRow("%s after Save saves, then goes on", command)
            << command << int(CBrimsolDlg::SaveChoice::Save) << true << true;
        QTest::addRow("%s after Discard goes on without saving", command)
            << command << int(CBrimsolDlg::SaveChoice::Discard) << true << false;
        QTest::addRow("%s after Cancel keeps the table", command)
            << command << int(CBrimsolDlg::SaveChoice::Cancel) << false << false;
    }
}

void TestDocumentWindow::newAndOpenAskBeforeChangesAreLost() {
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    QFETCH(bool, saved);
    const QString other = m_dir.filePath("to-open.csv");
    WriteText(other, "Wave file name,Main Volume\nsine.wav,77\n");
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.saveChoice = CBrimsolDlg::SaveChoice(answer);
    dlg.tableToSave = m_dir.filePath("asked.csv");
    QFile::remove(dlg.tableToSave);
    // tableToOpen answers Open's question for a file; to-open.csv holds volume 77.
    dlg.tableToOpen = other;
    // The edit makes the table modified, so New and Open must ask first.
    SetCell(dlg, 1, 1, "5");
    QTest::keyClick(dlg.Grid(), command == "New" ? Qt::Key_N : Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dlg.saveAsked, 1);
    QCOMPARE(QFile::exists(dlg.tableToSave), saved);
    if (saved) QVERIFY(ReadAll(dlg.tableToSave).contains("sine.wav,5"));
    // Cancel keeps the 5; New leaves the first cell empty; Open shows the 77 of to-open.csv.
    const QString expected = !replaced ? "5" : command == "New" ? "" : "77";
    QCOMPARE(Cell(dlg, 1, 1), expected);
    QCOMPARE(dlg.IsModified(), !replaced);
}

void TestDocumentWindow::openRecentReopensASavedTable() {
    const QString path = m_dir.filePath("recent.csv");
    {
        TestableDlg dlg;
        SetCell(dlg, 1, 1, "123");
        // Saving adds the file to the recent list in the settings, where the second window reads
        // it.
        QVERIFY(dlg.SaveTableFile(path));
    }
    TestableDlg dlg;
    auto* recent = dlg.findChild<QMenu*>("recentMenu");
    QVERIFY(recent != nullptr);
    QAction* entry = nullptr;
    for (QAction* action : recent->actions())
        if (action->data().toString() == QFileInfo(path).absoluteFilePath()) entry = action;
    QVERIFY(entry != nullptr);
    QVERIFY(entry->text().contains("recent.csv"));
    entry->trigger();
    QCOMPARE(Cell(dlg, 1, 1), QStringLiteral("123"));
    QCOMPARE(QFileInfo(dlg.TablePath()).fileName(), QStringLiteral("recent.csv"));

    // A table that has gone is named in a warning and leaves the list.
    const auto entryFor = [recent, &path]() -> QAction* {
        for (QAction* action : recent->actions())
            if (action->data().toString() == QFileInfo(path).absoluteFilePath()) return action;
        return nullptr;
    };
    QTRY_VERIFY(entryFor() != nullptr);
    QVERIFY(QFile::remove(path));
    // The file is gone: one warning names it, and its entry leaves the list.
    entryFor()->trigger();
    QCOMPARE(dlg.warnings.size(), 1);
    QVERIFY2(dlg.warnings.constFirst().contains("recent.csv"),
             qPrintable(dlg.warnings.constFirst()));
    QTRY_VERIFY(entryFor() == nullptr);
}

void TestDocumentWindow::aTableSavedIntoAnotherFolderStillNamesItsWaveFiles() {
    const QString home = m_dir.filePath("moving/home");
    const QString away = m_dir.filePath("moving/away/deeper");
    const QString third = m_dir.filePath("moving/third");
    // Three folders under "moving": the table's home, a folder two levels deeper elsewhere, and a
    // third to start from.
    CopyExample(home);
    QDir().mkpath(away);
    QDir().mkpath(third);
    // With the current folder elsewhere, a wave name read against it and not against the table's
    // folder would be missing.
    QVERIFY(QDir::setCurrent(third));  // the program was started somewhere else

    TestableDlg original;
    original.show();
    QVERIFY(QTest::qWaitForWindowActive(&original));
    QVERIFY(original.OpenTableFile(home + "/chord.csv"));
    QCOMPARE(StatusText(original).contains("Missing"), false);
    // The render from the table's own folder is the reference for every later render in this test.
    QVERIFY(MakeWaveFile(original, m_dir.filePath("moving/home.wav")));
    QVERIFY2(!StatusText(original).contains("No samples"), qPrintable(StatusText(original)));

    original.tableToSave = away + "/chord.csv";
    // The offscreen platform gives the keyboard back to no window after the progress dialog.
    original.activateWindow();
    QTRY_VERIFY(original.isActiveWindow());
    QTest::keyClick(original.Grid(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(original.warnings, QStringList());
    // Relative to the new folder, as the grid now shows them.
    QCOMPARE(Cell(original, 4, 0), QStringLiteral("../../home/shape.wav"));
    QCOMPARE(Cell(original, 5, 2), QStringLiteral("../../home/am.wav"));
    // "sine.wav" names no file in the folder and is written unchanged.
    QCOMPARE(Cell(original, 1, 0), QStringLiteral("sine.wav"));

    TestableDlg reopened;
    QVERIFY(reopened.OpenTableFile(away + "/chord.csv"));
    // Rows 1 to 5, columns 0 to 3: no cell is marked missing after the reopen.
    for (int row = 1; row <= 5; ++row)
        for (int column = 0; column < 4; ++column)
            QVERIFY(!reopened.Model()->IsMarkedMissing(row, column));
    QVERIFY(MakeWaveFile(reopened, m_dir.filePath("moving/away.wav")));
    // The moved table must render the same bytes as at home.
    QCOMPARE(ReadAll(m_dir.filePath("moving/away.wav")),
             ReadAll(m_dir.filePath("moving/home.wav")));

    // brimsol-render run from a third folder renders the moved table the same.
    QProcess cli;
    cli.setWorkingDirectory(third);
    cli.start(QStringLiteral(BRIMSOL_RENDER_PATH),
              {away + "/chord.csv", "-o", third + "/cli.wav", "-q"});
    QVERIFY(cli.waitForFinished(kRunTimeoutMs));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(cli.readAllStandardError(), QByteArray());
    QCOMPARE(ReadAll(third + "/cli.wav"), ReadAll(m_dir.filePath("moving/home.wav")));
    // Back to the temporary folder, so the next tests do not start from the third folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestDocumentWindow::aTableSavedThroughALinkedFolderStillNamesItsWaveFiles() {
    // "link" names a folder three levels down elsewhere: ".." from it leaves the real folder.
    const QString home = m_dir.filePath("linked/home");
    const QString real = m_dir.filePath("linked/far/a/b/c");
    const QString link = m_dir.filePath("linked/link");
    CopyExample(home);
    QDir().mkpath(real);
    // A symbolic link to a folder elsewhere, made with QFile::link.
    QVERIFY(QFile::link(real, link));

    TestableDlg dlg;
    QVERIFY(dlg.OpenTableFile(home + "/chord.csv"));
    QVERIFY(dlg.SaveTableFile(link + "/chord.csv"));
    QCOMPARE(dlg.warnings, QStringList());
    TestableDlg reopened;
    QVERIFY(reopened.OpenTableFile(link + "/chord.csv"));
    QVERIFY2(!StatusText(reopened).contains("Missing"), qPrintable(StatusText(reopened)));
    // "../home/shape.wav" from the link would resolve in linked/far/a/b and be missing; the names
    // written must lead to linked/home from the real folder.
    QVERIFY(!reopened.Model()->IsMarkedMissing(4, 0));
    QVERIFY(!reopened.Model()->IsMarkedMissing(5, 2));
}

void TestDocumentWindow::aTableWithAMissingFileOpensMarkedListedAndRenders() {
    const QString folder = m_dir.filePath("missing");
    // The example without am.wav, so chord.csv names one file that is not there.
    CopyExample(folder, {"am.wav"});
    TestableDlg dlg;
    QVERIFY(dlg.OpenTableFile(folder + "/chord.csv"));
    QCOMPARE(dlg.warnings, QStringList());
    QVERIFY(dlg.Model()->IsMarkedMissing(5, 2));
    QVERIFY(!dlg.Model()->IsMarkedMissing(5, 3));
    // Model row 4 is table row 5; only the missing cell gets a background, and its tooltip names
    // the file and the error.
    const QModelIndex marked = dlg.Model()->index(4, 2);
    QVERIFY(marked.data(Qt::BackgroundRole).isValid());
    QVERIFY(!dlg.Model()->index(4, 3).data(Qt::BackgroundRole).isValid());
    const QString tip = marked.data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains("am.wav") && tip.contains("No such file"), qPrintable(tip));
    QVERIFY2(StatusText(dlg).contains("row 5, \"AM modulation\": \"am.wav\""),
             qPrintable(StatusText(dlg)));

    // The render still writes its output; the unreadable file is reported on the status line, not
    // in a box.
    QVERIFY(MakeWaveFile(dlg, folder + "/out.wav"));
    QCOMPARE(dlg.warnings, QStringList());
    QVERIFY2(StatusText(dlg).contains(
                 "row 5, column \"AM modulation\": cannot read \"am.wav\": No such file"),
             qPrintable(StatusText(dlg)));

    // A new name in the cell takes the mark away.
    SetCell(dlg, 5, 2, "fm.wav");
    // Any new name in the cell clears the mark and its background.
    QVERIFY(!dlg.Model()->IsMarkedMissing(5, 2));
    QVERIFY(!dlg.Model()->index(4, 2).data(Qt::BackgroundRole).isValid());
}

void TestDocumentWindow::theFirstKeysTypedAfterAClickAlwaysLand_data() {
    // The click falls either on the cell that is already current or on one that is not.
    QTest::addColumn<bool>("onTheCurrentCell");
    QTest::newRow("a click on the current cell") << true;
    QTest::newRow("a click on another cell") << false;
}

void TestDocumentWindow::theFirstKeysTypedAfterAClickAlwaysLand() {
    QFETCH(bool, onTheCurrentCell);
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTableView* grid = dlg.Grid();
    const QModelIndex target = dlg.Model()->index(0, 1);
    grid->setFocus();
    // Column 4 is current in the second row, so the click moves to column 1.
    grid->setCurrentIndex(onTheCurrentCell ? target : dlg.Model()->index(0, 4));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(target).center());
    TypeIntoFocus(QStringLiteral("12342"));
    // Longer than a double-click interval: an editor opened late by the click would show now.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // All five characters must reach the cell; none may be lost to an editor the click opens.
    QTRY_COMPARE(Cell(dlg, 1, 1), QStringLiteral("12342"));
}

void TestDocumentWindow::ctrlTabAndCtrlShiftTabLeaveTheGrid_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("backwards");
    // An empty name means any widget outside the grid will do.
    QTest::addColumn<QString>("reached");
    QTest::newRow("Ctrl+Tab on a cell goes to the duration") << false << false << "duration";
    QTest::newRow("Ctrl+Tab in a cell editor keeps the text and goes to the duration")
        << true << false << "duration";
    QTest::newRow("Ctrl+Shift+Tab in a cell editor leaves the grid too") << true << true << "";
}

void TestDocumentWindow::ctrlTabAndCtrlShiftTabLeaveTheGrid() {
    QFETCH(bool, editing);
    QFETCH(bool, backwards);
    QFETCH(QString, reached);
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTableView* grid = dlg.Grid();
    grid->setFocus();
    grid->setCurrentIndex(dlg.Model()->index(0, 53));  // the last column: Tab used to wrap
    // The typed "3" opens an editor on column 53 with that text.
    if (editing) TypeIntoFocus(QStringLiteral("3"));
    // Tab from the last column must not add a row, as moving down past the last row does.
    const int rows = dlg.Model()->rowCount();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                    backwards ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    QTRY_VERIFY(QApplication::focusWidget() != nullptr && QApplication::focusWidget() != grid &&
                !grid->isAncestorOf(QApplication::focusWidget()));
    if (!reached.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), reached);
    QCOMPARE(dlg.Model()->rowCount(), rows);
    // Leaving the grid commits the editor's text to the cell.
    if (editing) QCOMPARE(Cell(dlg, 1, 53), QStringLiteral("3"));

    // And Shift+Tab from the first field comes back to the grid.
    if (reached == "duration") {
        // Shift+Tab from the duration field, the first after the grid, returns to the grid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    }
}

void TestDocumentWindow::enterAndArrowsMoveWithinTheGrid() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTableView* grid = dlg.Grid();
    grid->setFocus();
    grid->setCurrentIndex(dlg.Model()->index(0, 1));
    TypeIntoFocus(QStringLiteral("7"));
    // Return commits the 7 and moves to the row below, with the focus back on the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(grid->currentIndex(), dlg.Model()->index(1, 1));
    QCOMPARE(Cell(dlg, 1, 1), QStringLiteral("7"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    QTest::keyClick(grid, Qt::Key_Return);  // not editing: Enter moves down as well
    QCOMPARE(grid->currentIndex().row(), 2);
    // Up then Right from row 2, column 1 gives row 1, column 2; End goes to column 53, Home to
    // column 0.
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->currentIndex(), dlg.Model()->index(1, 2));
    QTest::keyClick(grid, Qt::Key_End);
    QCOMPARE(grid->currentIndex(), dlg.Model()->index(1, 53));
    QTest::keyClick(grid, Qt::Key_Home);
    QCOMPARE(grid->currentIndex(), dlg.Model()->index(1, 0));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    // None of these keys may close the window or take the focus from the grid.
    QVERIFY(dlg.isVisible());
}

void TestDocumentWindow::theSpectrumMarksThePartialsOfTheCurrentRow() {
    TestableDlg dlg;
    QVERIFY(dlg.OpenTableFile(QStringLiteral(BRIMSOL_EXAMPLES_DIR "/chord.csv")));
    // For rows 1, 2 and 4 of the example, the marks must hold that row's Main Frequency exactly,
    // compared as doubles, so the mark is the parsed value itself.
    for (int tableRow : {1, 2, 4}) {
        dlg.Grid()->setCurrentIndex(dlg.Model()->index(tableRow - 1, 1));
        const std::vector<double> marks = dlg.Sound()->Spectrum()->MarkedFrequencies();
        QVERIFY(!marks.empty());
        const double f0 = Cell(dlg, tableRow, 4).toDouble();
        QVERIFY2(std::find(marks.begin(), marks.end(), f0) != marks.end(),
                 qPrintable(QStringLiteral("row %1").arg(tableRow)));
    }
}

void TestDocumentWindow::aRefusedEditKeepsItsTextAndTheStatusLineSaysWhy_data() {
    // The column, the typed text and a part of the message the status line must show.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    QTest::newRow("a comma in Main Frequency")
        << 4 << "1,5"
        << "Main Frequency takes a number from 0.00001 to below 50000 (Hz)";
    QTest::newRow("a sign in Main Volume") << 1 << "-1"
                                           << "Main Volume takes a number from 0 to below 32767";
    QTest::newRow("an exponent in a harmonic") << 5 << "1e3"
                                               << "harmonic 2 takes a number from 0 to below 32767";
    // 6.2832 is above 2 pi, the 6.283185307179586 of the message.
    QTest::newRow("a phase above 2 pi") << 29 << "6.2832"
                                        << "phase 1 takes a number from 0 to 6.283185307179586";
    QTest::newRow("a missing wave file")
        << 0 << "no-such.wav"
        << "Wave file name takes \"blank\", \"sine.wav\" or the name";
}

void TestDocumentWindow::aRefusedEditKeepsItsTextAndTheStatusLineSaysWhy() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, said);
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTableView* grid = dlg.Grid();
    grid->setFocus();
    grid->setCurrentIndex(dlg.Model()->index(0, column));
    // The cell's text before typing, which the refused edit must leave.
    const QString before = Cell(dlg, 1, column);
    TypeIntoFocus(text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The message comes when the editor closes, perhaps after an event, so it is polled.
    QTRY_VERIFY(StatusText(dlg).contains(said));
    QCOMPARE(Cell(dlg, 1, column), before);
    // A refusal shows no box and leaves the table unmodified.
    QCOMPARE(dlg.warnings, QStringList());
    QVERIFY(!dlg.IsModified());
}

void TestDocumentWindow::headerTooltipsGiveTheUnitAndTheRange_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("tip");
    QTest::newRow("Main Frequency in hertz")
        << 4 << "Main Frequency takes a number from 0.00001 to below 50000 (Hz)";
    QTest::newRow("phases in radians") << 53
                                       << "phase 25 takes a number from 0 to "
                                          "6.283185307179586 (radians, 2 pi)";
    QTest::newRow("AM may be empty") << 2 << "or nothing for no modulation";
    QTest::newRow("harmonic amplitudes")
        << 28 << "harmonic 25 takes a number from 0 to below 32767";
}

void TestDocumentWindow::headerTooltipsGiveTheUnitAndTheRange() {
    QFETCH(int, column);
    QFETCH(QString, tip);
    TestableDlg dlg;
    const QString shown =
        dlg.Model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
    QVERIFY2(shown.contains(tip), qPrintable(shown));
}

void TestDocumentWindow::theWindowWorksOnA1024x768Screen() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // A window manager's frame and a panel take some of the 768 lines.
    QVERIFY2(dlg.minimumSizeHint().width() <= 1000 && dlg.minimumWidth() <= 1000,
             qPrintable(QString::number(dlg.minimumWidth())));
    QVERIFY(dlg.minimumHeight() <= 700);
    // The size a 768-line screen leaves once its frame and panel are taken.
    dlg.resize(1000, 700);
    QTRY_COMPARE(dlg.size(), QSize(1000, 700));
    // Lets the layout follow the new size before positions are read.
    QTest::qWait(50);
    const QRect inside = dlg.rect();
    // Each named widget must be shown, lie wholly inside the window and sit below the grid's top.
    for (const char* name : {"duration", "harmonicN", "volumeAdjust", "playWaveFile",
                             "makeWaveFile", "openTable", "saveTable", "status"}) {
        auto* w = Child<QWidget>(dlg, name);
        const QRect at(w->mapTo(&dlg, QPoint(0, 0)), w->size());
        QVERIFY2(w->isVisible() && inside.contains(at), name);
        QVERIFY2(at.top() > dlg.Grid()->mapTo(&dlg, QPoint(0, 0)).y(), name);
    }
    // The buttons sit below the fields here.
    QVERIFY(Child<QWidget>(dlg, "makeWaveFile")->mapTo(&dlg, QPoint(0, 0)).y() >
            Child<QWidget>(dlg, "duration")->mapTo(&dlg, QPoint(0, 0)).y());
    // The grid keeps more than 100 pixels of height at this size.
    QVERIFY(dlg.Grid()->height() > 100);
}

void TestDocumentWindow::theWindowRemembersItsSize() {
    QSize chosen;
    {
        TestableDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A size other than any default; the first window keeps it when it closes.
        dlg.resize(1010, 650);
        QTRY_COMPARE(dlg.size(), QSize(1010, 650));
        chosen = dlg.size();
        dlg.close();
    }
    TestableDlg next;
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    // Settings were cleared before the test, so the size the next window takes came from the first
    // one.
    QCOMPARE(next.size(), chosen);
}

void TestDocumentWindow::aTableEditedInLibreOfficeCalcOpensAndRendersTheSame() {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The test is skipped, not failed, where Calc is absent.
    if (soffice.isEmpty()) QSKIP("LibreOffice (soffice) is not installed");
    const QString folder = m_dir.filePath("calc");
    CopyExample(folder);
    const QString saved = folder + "/saved.csv";
    {
        // The table as the program writes it: settings, all 54 columns, a phase of 2 pi.
        TestableDlg dlg;
        QVERIFY(dlg.OpenTableFile(folder + "/chord.csv"));
        // A phase of 2 pi in column 29 of row 1 and 0.00001 in column 30 of row 2.
        SetCell(dlg, 1, 29, "6.283185307179586");
        SetCell(dlg, 2, 30, "0.00001");
        Child<QLineEdit>(dlg, "duration")->setText("0.25");
        Child<QLineEdit>(dlg, "volumeAdjust")->setText("-0.75");
        QVERIFY(dlg.SaveTableFile(saved));
    }
    // Calc converts into another folder; the result goes back beside the wave files, as a
    // spreadsheet saving in place would leave it.
    for (const QString& name : {QStringLiteral("chord"), QStringLiteral("saved")}) {
        QProcess calc;
        QTemporaryDir profile;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each conversion gets its own empty HOME, so Calc starts with a new profile that the
        // temporary folder removes.
        environment.insert("HOME", profile.path());
        calc.setProcessEnvironment(environment);
        // Calc writes the converted file under the same name into "out".
        calc.start(soffice, {"--headless", "--convert-to", "csv", "--outdir", folder + "/out",
                             folder + "/" + name + ".csv"});
        QVERIFY(calc.waitForFinished(kRunTimeoutMs));
        QCOMPARE(calc.exitCode(), 0);
        QVERIFY(QFile::copy(folder + "/out/" + name + ".csv", folder + "/" + name + "-calc.csv"));
    }
    // Calc writes the phase with fewer digits: 6.28318530717959.
    QVERIFY(ReadAll(folder + "/saved-calc.csv").contains("6.28318530717959,"));

    for (const QString& name : {QStringLiteral("chord"), QStringLiteral("saved")}) {
        TestableDlg before, after;
        QVERIFY(before.OpenTableFile(folder + "/" + name + ".csv"));
        QVERIFY(after.OpenTableFile(folder + "/" + name + "-calc.csv"));
        QCOMPARE(after.warnings, QStringList());
        // The Calc copy must open with no warning and compare equal to the table it came from,
        // settings included.
        QVERIFY(after.Model()->Table() == before.Model()->Table());
        QCOMPARE(after.Duration(), before.Duration());
        QCOMPARE(after.VolumeAdjust(), before.VolumeAdjust());
        // The render of the table as written, then of Calc's copy; both must hold the same bytes.
        QByteArray rendered[2];
        for (int i = 0; i < 2; ++i) {
            const QString table = folder + "/" + name + (i == 0 ? ".csv" : "-calc.csv");
            const QString out = folder + "/" + name + QString::number(i) + ".wav";
            QProcess cli;
            cli.start(QStringLiteral(BRIMSOL_RENDER_PATH), {table, "-o", out, "-q"});
            QVERIFY(cli.waitForFinished(kRunTimeoutMs));
            QCOMPARE(cli.exitCode(), 0);
            rendered[i] = ReadAll(out);
        }
        QVERIFY(!rendered[0].isEmpty());
        QVERIFY2(rendered[0] == rendered[1], qPrintable(name));
    }
}

QTEST_MAIN(TestDocumentWindow)
#include "test_document_window.moc"
