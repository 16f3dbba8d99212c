// Help inside the window: the Brimsol Manual on F1 with its pages and links, About off F1,
// What's This on every field and button, the cells' tooltips, and plots that read in any
// palette and font size.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QWhatsThis>
#include <QtTest>

#include "FieldRow.h"
#include "ManualWindow.h"
#include "PlotColours.h"
#include "SoundPanel.h"
#include "SpectrumView.h"
#include "TestableDlg.h"
#include "ToneTableModel.h"
#include "WaveformView.h"
#include "table/ToneTable.h"

namespace {

// The six pages of the manual, named as links in it name them;
// noLinkOfTheManualLeadsToAMissingPage opens each in turn and checks every link on it.
const QStringList kManualPages{"index.html", "table.html", "settings.html",
                               "keys.html",  "sound.html", "command-line.html"};

// Every link of the page shown: its target as written and where the text of its first
// character lies in the document.
struct Link {
    // The target exactly as the page writes it, not yet resolved, so a relative "table.html" stays
    // relative until a caller resolves it against the browser's source.
    QString href;
    // Document position of the fragment's first character; the click test moves one past it, so
    // the cursor lands inside the link's text rather than on its left edge.
    int position = 0;
};

// Walks every block and every fragment of the document. A fragment is a run of one character
// format, so a link whose text spans several formats yields one entry per fragment, all with the
// same href. A document without links gives an empty list.
QList<Link> Links(const QTextDocument& document) {
    QList<Link> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString href = fragment.charFormat().anchorHref();
            // Text that is not a link has an empty anchorHref and is skipped.
            if (!href.isEmpty()) links.push_back({href, fragment.position()});
        }
    }
    return links;
}

// Matches raw texts, '&' markers included, so callers pass "&Help" and "Brimsol &Manual". Returns
// the first match in any top-level menu of that title, or nullptr. It looks one level deep only,
// so entries inside submenus are not found.
QAction* MenuEntry(CBrimsolDlg& dlg, const QString& menu, const QString& text) {
    for (QAction* top : dlg.MenuBar()->actions()) {
        // A top-level action without a menu is skipped here, so top->menu() is never dereferenced
        // when it is null.
        if (top->text() != menu || top->menu() == nullptr) continue;
        for (QAction* action : top->menu()->actions())
            if (action->text() == text) return action;
    }
    return nullptr;
}

// Dark window and base, light text; only the highlight differs between the rows that use it. The
// mark test can then tell whether the spectrum keeps the highlight as its mark colour or replaces
// it. Roles not set here keep QPalette's defaults.
QPalette DarkPalette(const QColor& highlight) {
    QPalette pal;
    const QColor base(30, 30, 30), window(45, 45, 45), text(230, 230, 230);
    pal.setColor(QPalette::Window, window);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Mid, QColor(70, 70, 70));
    pal.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    pal.setColor(QPalette::Highlight, highlight);
    return pal;
}

}  // namespace

// QtTest runs the private slots in declared order, initTestCase first. A slot ending in _data
// supplies the rows for the slot of the same name without the suffix, and that slot runs once per
// row.
class TestWindowHelp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void f1OpensTheManualAtItsContentsWithoutAModalBox();
    void theColumnsPageIsReachedByClickingItsLinkInTheContents();
    void everyPageOfTheManualIsLinkedFromTheContentsAndLinksBack_data();
    void everyPageOfTheManualIsLinkedFromTheContentsAndLinksBack();
    void noLinkOfTheManualLeadsToAMissingPage();
    void theManualSaysWhatEachColumnTakes();
    void theHelpMenuHoldsTheManualWhatsThisAndAboutWithUniqueKeys();
    void shiftF1EntersWhatsThisMode();
    void everyFieldButtonAndPlotHasAWhatsThisText();
    void aCellsTooltipNamesItsColumnsRule_data();
    void aCellsTooltipNamesItsColumnsRule();
    void aMissingFilesReasonStaysTheCellsTooltip();
    void theSpectrumsLabelsFitTheirTextInAnyFontSize_data();
    void theSpectrumsLabelsFitTheirTextInAnyFontSize();
    void theTableHeadersFitTheirWordsWithALargeFont();
    void theRowMarksContrastWithTheBackgroundInAnyPalette_data();
    void theRowMarksContrastWithTheBackgroundInAnyPalette();
};

void TestWindowHelp::initTestCase() {
    // In test mode QStandardPaths hands out test locations, so whatever the dialogs read or write
    // there stays apart from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void TestWindowHelp::f1OpensTheManualAtItsContentsWithoutAModalBox() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // No manual window exists before the first F1; the key press below must create it.
    QVERIFY(dlg.Manual() == nullptr);
    bool modalOpened = false;
    // Queued before the key press. If F1 opened a modal box, the box's own event loop would run
    // this timer, which records the box and closes it, so the test reports the box instead of
    // hanging on it.
    QTimer::singleShot(0, [&] {
        // About was on F1 once; no box may open now.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modalOpened = true;
            modal->close();
        }
    });
    QTest::keyClick(dlg.Grid(), Qt::Key_F1);
    QVERIFY(dlg.Manual() != nullptr);
    QTRY_VERIFY(dlg.Manual()->isVisible());
    // Gives the zero timer a chance to fire if no modal loop ran it, so modalOpened is settled
    // before it is read.
    QTest::qWait(20);
    QVERIFY(!modalOpened);
    QTextBrowser* browser = dlg.Manual()->Browser();
    QCOMPARE(browser->source(), ManualWindow::PageUrl("index.html"));
    QCOMPARE(browser->documentTitle(), QStringLiteral("Brimsol Manual"));
    QCOMPARE(dlg.Manual()->windowTitle(), QStringLiteral("Brimsol Manual"));
    QVERIFY(browser->toPlainText().contains("Voices and the table's columns"));

    // F1 again raises the same window on the page it shows.
    browser->setSource(ManualWindow::PageUrl("keys.html"));
    // A second F1 must raise the window that already exists, not create another one and not reset
    // it to the contents page.
    QTest::keyClick(dlg.Grid(), Qt::Key_F1);
    QCOMPARE(dlg.findChildren<ManualWindow*>().size(), 1);
    QCOMPARE(browser->source(), ManualWindow::PageUrl("keys.html"));
}

void TestWindowHelp::theColumnsPageIsReachedByClickingItsLinkInTheContents() {
    ManualWindow manual;
    manual.show();
    QVERIFY(QTest::qWaitForWindowExposed(&manual));
    QTextBrowser* browser = manual.Browser();
    const QList<Link> links = Links(*browser->document());
    // Picks the first fragment linking to "table.html"; a contents page without that link fails
    // the next check.
    const auto columns = std::find_if(links.begin(), links.end(),
                                      [](const Link& link) { return link.href == "table.html"; });
    QVERIFY(columns != links.end());
    QTextCursor cursor(browser->document());
    cursor.setPosition(columns->position + 1);
    // Clicks at the centre of the cursor's rectangle, which is on the link's text in the viewport.
    // Layout gives that rectangle real geometry only once the window is exposed, which is why the
    // wait above is needed.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {},
                      browser->cursorRect(cursor).center());
    // QTRY_COMPARE keeps processing events until the source changes or the timeout passes, since
    // following the click may take more than one event.
    QTRY_COMPARE(browser->source(), ManualWindow::PageUrl("table.html"));
    QCOMPARE(browser->documentTitle(), QStringLiteral("Voices and the table's columns"));
    QVERIFY(manual.windowTitle().startsWith("Voices and the table's columns"));

    // Back returns to the contents; Forward to the columns again.
    auto* back = manual.findChild<QPushButton*>("manualBack");
    // Looked up by object name; if a button is renamed, findChild returns nullptr and the test
    // crashes on the next line instead of failing cleanly.
    auto* forward = manual.findChild<QPushButton*>("manualForward");
    QVERIFY(back->isEnabled());
    back->click();
    QCOMPARE(browser->source(), ManualWindow::PageUrl("index.html"));
    QVERIFY(forward->isEnabled());
    forward->click();
    QCOMPARE(browser->source(), ManualWindow::PageUrl("table.html"));
}

// One row for each page other than the contents, with the title its HTML must declare.
void TestWindowHelp::everyPageOfTheManualIsLinkedFromTheContentsAndLinksBack_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("voices and columns") << "table.html"
                                        << "Voices and the table's columns";
    QTest::newRow("settings") << "settings.html"
                              << "The settings";
    QTest::newRow("keys and menus") << "keys.html"
                                    << "Keys and menus";
    QTest::newRow("sound panel") << "sound.html"
                                 << "The sound panel";
    QTest::newRow("command line") << "command-line.html"
                                  << "The command line";
}

// Three requirements for each page: the contents links to it, the page declares its title and has
// real text, and it links back to "index.html".
void TestWindowHelp::everyPageOfTheManualIsLinkedFromTheContentsAndLinksBack() {
    QFETCH(QString, page);
    QFETCH(QString, title);
    ManualWindow manual;
    QTextBrowser* browser = manual.Browser();
    QStringList targets;
    for (const Link& link : Links(*browser->document())) targets << link.href;
    QVERIFY2(targets.contains(page), qPrintable(targets.join(", ")));

    // Followed as the browser follows a link: relative to the page that holds it.
    browser->setSource(browser->source().resolved(QUrl(page)));
    QCOMPARE(browser->source(), ManualWindow::PageUrl(page));
    QCOMPARE(browser->documentTitle(), title);
    // Over 200 characters of plain text, so a page that loads but is nearly empty still fails.
    QVERIFY(browser->toPlainText().size() > 200);
    QStringList back;
    for (const Link& link : Links(*browser->document())) back << link.href;
    QVERIFY(back.contains("index.html"));
    // The Contents button must return to the contents from any page.
    manual.findChild<QPushButton*>("manualContents")->click();
    QCOMPARE(browser->source(), ManualWindow::PageUrl("index.html"));
}

void TestWindowHelp::noLinkOfTheManualLeadsToAMissingPage() {
    ManualWindow manual;
    QTextBrowser* browser = manual.Browser();
    for (const QString& page : kManualPages) {
        // An empty plain text means the page was not found, and the page's name is reported.
        browser->setSource(ManualWindow::PageUrl(page));
        QVERIFY2(!browser->toPlainText().isEmpty(), qPrintable(page));
        for (const Link& link : Links(*browser->document())) {
            const QUrl target = browser->source().resolved(QUrl(link.href));
            // Every link must stay inside the resources, so any link to an outside scheme fails
            // here.
            QCOMPARE(target.scheme(), QStringLiteral("qrc"));
            // A qrc URL with path "/p.html" names the resource file ":/p.html", which is the form
            // QFile::exists accepts.
            QVERIFY2(QFile::exists(':' + target.path()),
                     qPrintable(page + " links to " + link.href));
        }
    }
}

// table.html must name each listed column by the same header text the table uses and must quote
// the ranges literally. The same ranges open the cell tooltips tested below, so the manual and the
// tooltips state the same limits.
void TestWindowHelp::theManualSaysWhatEachColumnTakes() {
    ManualWindow manual;
    manual.Browser()->setSource(ManualWindow::PageUrl("table.html"));
    const QString text = manual.Browser()->toPlainText();
    for (int column : {brimsol::kColWaveFile, brimsol::kColMainVolume, brimsol::kColAmModulation,
                       brimsol::kColFmModulation, brimsol::kColMainFrequency})
        QVERIFY2(text.contains(QString::fromStdString(brimsol::ToneTable::HeaderText(column))),
                 qPrintable(QString::number(column)));
    for (const char* range : {"0.00001 to below 50000", "0 to below 32767", "6.283185307179586",
                              "harmonic 2 ... harmonic 25", "phase 1 ... phase 25"})
        QVERIFY2(text.contains(QLatin1String(range)), range);
}

// The manual is on F1, What's This on Shift+F1, and About has no key at all.
void TestWindowHelp::theHelpMenuHoldsTheManualWhatsThisAndAboutWithUniqueKeys() {
    TestableDlg dlg;
    QAction* manual = MenuEntry(dlg, "&Help", "Brimsol &Manual");
    QAction* whatsThis = MenuEntry(dlg, "&Help", "&What's This?");
    QAction* about = MenuEntry(dlg, "&Help", "&About Brimsol...");
    QVERIFY(manual != nullptr && whatsThis != nullptr && about != nullptr);
    QCOMPARE(manual->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(whatsThis->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    QVERIFY(about->shortcut().isEmpty());
    QStringList keys;
    for (QAction* top : dlg.MenuBar()->actions()) {
        if (top->text() != "&Help") continue;
        for (QAction* action : top->menu()->actions()) {
            if (action->isSeparator()) continue;
            // The mnemonic is the character after the first '&'. It is lower-cased so that "M" and
            // "m" count as the same key.
            const qsizetype at = action->text().indexOf('&');
            QVERIFY2(at >= 0, qPrintable(action->text()));
            keys << action->text().at(at + 1).toLower();
        }
    }
    // Exactly three entries that are not separators; after duplicates are removed there must still
    // be three, so no two entries share a mnemonic.
    QCOMPARE(keys.size(), 3);
    keys.removeDuplicates();
    QCOMPARE(keys.size(), 3);
}

void TestWindowHelp::shiftF1EntersWhatsThisMode() {
    TestableDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    // The key goes to the grid, so the window's shortcut must catch Shift+F1 from a focused child.
    QTest::keyClick(dlg.Grid(), Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(QWhatsThis::inWhatsThisMode());
    // What's This mode is application-wide, so it is left here to keep it from leaking into the
    // tests that follow.
    QWhatsThis::leaveWhatsThisMode();
    QVERIFY(!QWhatsThis::inWhatsThisMode());
}

void TestWindowHelp::everyFieldButtonAndPlotHasAWhatsThisText() {
    TestableDlg dlg;
    QStringList missing;
    int described = 0;
    // Whitespace-only text counts as missing. Each missing widget is collected by name, so one
    // failure lists them all instead of stopping at the first.
    const auto check = [&](const QWidget* widget, const QString& what) {
        if (widget->whatsThis().trimmed().isEmpty())
            missing << what;
        else
            ++described;
    };
    for (const QLineEdit* field : dlg.findChild<FieldRow*>()->findChildren<QLineEdit*>())
        check(field, field->objectName());
    // The sound panel's buttons, the reload bar's and the fields' alike.
    for (const QAbstractButton* button : dlg.findChildren<QAbstractButton*>()) {
        if (button->objectName().startsWith("qt_")) continue;  // Qt's own, e.g. the menu bar's >>
        // Class, object name and text together identify a button even when it has no object name
        // or no text.
        check(button, QLatin1String(button->metaObject()->className()) + " " +
                          button->objectName() + " " + button->text());
    }
    check(dlg.Grid(), "grid");
    check(dlg.Sound()->Waveform(), "waveform");
    check(dlg.Sound()->Spectrum(), "spectrum");
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    // The lower bound keeps the test from passing when the searches above find few widgets or
    // none.
    QVERIFY(described >= 3 + 4 + 3);  // the fields, the check box and buttons, the plots
    // A QAction's What's This text belongs to the action itself, and the button loop above sees
    // only widgets, so each of these six actions is checked on its own.
    for (QAction* action : {dlg.Sound()->PreviewAction(), dlg.Sound()->PlayStopAction(),
                            dlg.Sound()->StopAction(), dlg.Sound()->ReplayAction(),
                            dlg.Sound()->AuditionAction(), dlg.Sound()->OutputDeviceAction()})
        QVERIFY2(!action->whatsThis().isEmpty(), qPrintable(action->text()));
}

// Each row pairs a column with the text its tooltip must begin with.
void TestWindowHelp::aCellsTooltipNamesItsColumnsRule_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("rule");
    QTest::newRow("Wave file name") << brimsol::kColWaveFile
                                    << "Wave file name takes \"blank\", \"sine.wav\" or the "
                                       "name of an existing wave file";
    QTest::newRow("Main Volume") << brimsol::kColMainVolume
                                 << "Main Volume takes a number from 0 to below 32767";
    QTest::newRow("AM modulation")
        << brimsol::kColAmModulation << "AM modulation takes the name of an existing wave file";
    QTest::newRow("FM modulation")
        << brimsol::kColFmModulation << "FM modulation takes the name of an existing wave file";
    QTest::newRow("Main Frequency") << brimsol::kColMainFrequency
                                    << "Main Frequency takes a number from 0.00001 to below "
                                       "50000 (Hz)";
    // Rows for harmonic 2 and 25 and for phase 1 and 25 cover both ends of those column ranges, so
    // a column mapping that is wrong at either end is caught.
    QTest::newRow("harmonic 2") << brimsol::HarmonicColumn(2)
                                << "harmonic 2 takes a number from 0 to below 32767";
    QTest::newRow("harmonic 25") << brimsol::HarmonicColumn(25)
                                 << "harmonic 25 takes a number from 0 to below 32767";
    QTest::newRow("phase 1") << brimsol::PhaseColumn(1)
                             << "phase 1 takes a number from 0 to 6.283185307179586 (radians";
    QTest::newRow("phase 25") << brimsol::PhaseColumn(25)
                              << "phase 25 takes a number from 0 to 6.283185307179586 (radians";
}

// Every row's cell in the column must begin with the rule; with no rows, only the header's tooltip
// is checked.
void TestWindowHelp::aCellsTooltipNamesItsColumnsRule() {
    QFETCH(int, column);
    QFETCH(QString, rule);
    TestableDlg dlg;
    ToneTableModel* model = dlg.Model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString tip = model->index(row, column).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(rule), qPrintable(tip));
    }
    // The header says the same.
    QVERIFY(model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().startsWith(rule));
}

void TestWindowHelp::aMissingFilesReasonStaysTheCellsTooltip() {
    TestableDlg dlg;
    ToneTableModel* model = dlg.Model();
    // The reason given for row 1 is expected on the model's row 0, and it must replace the
    // column's usual rule in that cell's tooltip.
    model->MarkMissingFile(1, brimsol::kColAmModulation, "am.wav: No such file or directory");
    QCOMPARE(model->index(0, brimsol::kColAmModulation).data(Qt::ToolTipRole).toString(),
             QStringLiteral("am.wav: No such file or directory"));
    // The neighbouring FM column of the same row keeps its usual rule, so the mark reaches only
    // the column that was named.
    QVERIFY(model->index(0, brimsol::kColFmModulation)
                .data(Qt::ToolTipRole)
                .toString()
                .startsWith("FM modulation takes"));
}

void TestWindowHelp::theSpectrumsLabelsFitTheirTextInAnyFontSize_data() {
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QSize>("size");
    // Font pixel sizes from 9 to 36. The last row puts the largest font in the narrowest plot, the
    // tightest case.
    QTest::newRow("small font") << 9 << QSize(640, 160);
    QTest::newRow("the usual font") << 13 << QSize(640, 160);
    QTest::newRow("large font") << 24 << QSize(640, 240);
    QTest::newRow("very large font in a small plot") << 36 << QSize(420, 200);
}

void TestWindowHelp::theSpectrumsLabelsFitTheirTextInAnyFontSize() {
    QFETCH(int, pixelSize);
    QFETCH(QSize, size);
    SpectrumView view;
    QFont font = view.font();
    font.setPixelSize(pixelSize);
    view.setFont(font);
    view.resize(size);
    // Metrics from the same font the view was given, so widths are measured in the view's own
    // pixels.
    const QFontMetricsF metrics(font);
    const QRectF widget(QPointF(0, 0), QSizeF(size));
    QStringList texts;
    // Each label's box must hold its text's width and one line's height, lie wholly inside the
    // widget, and stay clear of the plot area.
    for (const SpectrumView::AxisLabel& label : view.AxisLabels()) {
        texts << label.text;
        QVERIFY2(metrics.horizontalAdvance(label.text) <= label.box.width(),
                 qPrintable(label.text));
        QVERIFY2(metrics.height() <= label.box.height(), qPrintable(label.text));
        // In the check below, adjusted(0, 1, 0, -1) trims one pixel off the box's top and bottom,
        // so a box that only touches the plot's edge is not counted as overlapping; "0" and "-120"
        // are exempt from that check.
        QVERIFY2(widget.contains(label.box), qPrintable(label.text));
        // Clear of the plot, so the curve never covers a label.
        QVERIFY2(!view.PlotRect().intersects(label.box.adjusted(0, 1, 0, -1)) ||
                     label.text == "0" || label.text == "-120",
                 qPrintable(label.text));
    }
    // The labels "-120", "0" and "48k Hz" must each be present; the joined list shows which labels
    // were made.
    QVERIFY2(texts.contains("-120"), qPrintable(texts.join(" ")));
    QVERIFY(texts.contains("0"));
    QVERIFY(texts.contains("48k Hz"));
    // The dB labels stand left of the plot, whole.
    for (const SpectrumView::AxisLabel& label : view.AxisLabels())
        if (label.text.startsWith('-') || label.text == "0")
            QVERIFY(label.box.right() <= view.PlotRect().left());
    QImage image(size, QImage::Format_ARGB32);
    // Rendering runs the paint code at this font and size, so a fault in painting fails this row.
    view.render(&image);  // paints without a fault at this size
}

void TestWindowHelp::theTableHeadersFitTheirWordsWithALargeFont() {
    const QFont original = QApplication::font();
    QFont large = original;
    large.setPixelSize(26);
    // The application font applies to widgets created after it is set, so the dialog is built
    // inside the block below with the large font.
    QApplication::setFont(large);
    {
        // The inner scope destroys the dialog before the original font is restored, and restoring
        // it keeps later tests at the usual size.
        TestableDlg dlg;
        QHeaderView* header = dlg.Grid()->horizontalHeader();
        const QFontMetrics metrics = header->fontMetrics();
        for (int column = 0; column < brimsol::kColumnCount; ++column) {
            const QString text = QString::fromStdString(brimsol::ToneTable::HeaderText(column));
            // Header text is split at spaces, and each word must be strictly narrower than its
            // column, so wrapping at the spaces never cuts a word.
            for (const QString& word : text.split(' '))
                QVERIFY2(metrics.horizontalAdvance(word) < dlg.Grid()->columnWidth(column),
                         qPrintable(text));
        }
        // The header is at least two lines tall, so headers that wrap onto a second line show
        // whole.
        QVERIFY(header->minimumHeight() >= 2 * metrics.height());
    }
    QApplication::setFont(original);
}

void TestWindowHelp::theRowMarksContrastWithTheBackgroundInAnyPalette_data() {
    QTest::addColumn<QPalette>("palette");
    // Whether the mark colour is expected to be the palette's own highlight (true) or a
    // replacement chosen by the view (false).
    QTest::addColumn<bool>("highlightKept");
    QTest::newRow("light palette") << QPalette() << true;
    QTest::newRow("dark palette, dark blue highlight") << DarkPalette(QColor(38, 58, 92)) << false;
    QTest::newRow("dark palette, grey highlight") << DarkPalette(QColor(60, 60, 60)) << false;
    QTest::newRow("dark palette, bright highlight") << DarkPalette(QColor(42, 130, 218)) << true;
    // Black highlight and black base, the case where keeping the highlight could give no contrast
    // at all.
    QPalette black = DarkPalette(QColor(0, 0, 0));
    black.setColor(QPalette::Base, Qt::black);
    QTest::newRow("black background, black highlight") << black << false;
}

void TestWindowHelp::theRowMarksContrastWithTheBackgroundInAnyPalette() {
    QFETCH(QPalette, palette);
    QFETCH(bool, highlightKept);
    SpectrumView view;
    view.setPalette(palette);
    view.resize(640, 200);
    // Hz: between the grid's lines at 200 and 500 Hz, and left of the placeholder text.
    constexpr double kMarked = 300;
    view.SetMarkedFrequencies({kMarked});
    const QColor base = palette.color(QPalette::Base);
    const QColor mark = view.MarkColour();
    // The mark colour must reach plotcolours::kMinimumContrast against Base.
    QVERIFY2(plotcolours::ContrastRatio(mark, base) >= plotcolours::kMinimumContrast,
             qPrintable(mark.name()));
    // QColor equality compares the colour spec as well as the values, so the highlight is
    // converted to RGB first and compared by value.
    QCOMPARE(mark == palette.color(QPalette::Highlight).toRgb(), highlightKept);

    // As drawn: the column of the mark holds a pixel of that contrast.
    QImage image(view.size(), QImage::Format_RGB32);
    view.render(&image);
    const QRectF plot = view.PlotRect();
    // Plot-relative x of the marked frequency, offset by the plot's left edge to give an image
    // column.
    const int x = static_cast<int>(plot.left() + SpectrumView::FrequencyToX(kMarked, plot.width()));
    // Scans columns x-1 to x+1 to allow for rounding of the mark's position, over the plot's rows
    // between its top and bottom edges, keeping the highest contrast with Base.
    double best = 1;
    for (int dx = -1; dx <= 1; ++dx)
        for (int y = static_cast<int>(plot.top()) + 1; y < static_cast<int>(plot.bottom()); ++y)
            best = std::max(best, plotcolours::ContrastRatio(image.pixelColor(x + dx, y), base));
    QVERIFY2(best >= plotcolours::kMinimumContrast, qPrintable(QString::number(best)));
}

// QTEST_MAIN supplies main, which creates the application object and runs the slots through
// QTest::qExec.
QTEST_MAIN(TestWindowHelp)
#include "test_window_help.moc"
