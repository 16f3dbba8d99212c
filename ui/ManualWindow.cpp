/*
 * Builds the manual window: a QTextBrowser over the compiled-in pages, with Back, Forward and
 * Contents buttons above it and keyboard shortcuts. The browser's history signals enable the two
 * history buttons, and its sourceChanged signal renames the window after the page's title.
 * ShowPage loads a page only when it is not already shown, then brings the window forward.
 */
#include "ManualWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "CBrimsolApp.h"

// The pages live in the resource file compiled into this static library; registering it
// here keeps the linker from dropping it.
static void InitManualResources() {
    // The static local runs the registration once, however many windows are built.
    static const bool registered = [] {
        Q_INIT_RESOURCE(manual);
        return true;
    }();
    (void)registered;
}

namespace {

constexpr int kStartWidth = 720;  // pixels: the column table of the manual without a scroll bar
constexpr int kStartHeight = 600;

}  // namespace

// Qt::Window makes it a top-level window even with a parent, so it opens beside the main window
// instead of inside it.
ManualWindow::ManualWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    InitManualResources();
    setObjectName("manualWindow");
    setWindowTitle(tr("Brimsol Manual"));
    setWindowIcon(CBrimsolApp::Icon());

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("manualBrowser");
    // Links to other sites open in the user's browser; the manual's own stay here.
    m_browser->setOpenExternalLinks(true);

    auto* back = new QPushButton(tr("&Back"), this);
    back->setObjectName("manualBack");
    // Both history buttons start disabled; backwardAvailable and forwardAvailable switch them on
    // and off as the history changes.
    back->setEnabled(false);
    auto* forward = new QPushButton(tr("&Forward"), this);
    forward->setObjectName("manualForward");
    forward->setEnabled(false);
    auto* contents = new QPushButton(tr("&Contents"), this);
    contents->setObjectName("manualContents");
    for (QPushButton* button : {back, forward, contents}) button->setAutoDefault(false);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(contents, &QPushButton::clicked, this, [this] { ShowPage("index.html"); });
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& source) {
        // The contents page keeps the bare title; any other page puts its HTML title first, as in
        // "Tables – Brimsol Manual".
        setWindowTitle(source == PageUrl("index.html")
                           ? tr("Brimsol Manual")
                           : tr("%1 \u2013 Brimsol Manual").arg(m_browser->documentTitle()));
    });

    // Alt+Left and Alt+Right as in a web browser; Escape closes the window.
    auto* backKey = new QAction(this);
    backKey->setShortcuts(QKeySequence::Back);
    connect(backKey, &QAction::triggered, m_browser, &QTextBrowser::backward);
    auto* forwardKey = new QAction(this);
    forwardKey->setShortcuts(QKeySequence::Forward);
    connect(forwardKey, &QAction::triggered, m_browser, &QTextBrowser::forward);
    auto* closeKey = new QAction(this);
    closeKey->setShortcut(Qt::Key_Escape);
    connect(closeKey, &QAction::triggered, this, &QWidget::close);
    // Added to the window so that their shortcuts work wherever focus is inside it, the browser
    // included.
    addActions({backKey, forwardKey, closeKey});

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    // Stretch 1 gives the browser all the extra height; the button row keeps its natural size.
    layout->addWidget(m_browser, 1);
    resize(kStartWidth, kStartHeight);

    // The window opens on the contents, so a later ShowPage("index.html") does not load it again.
    m_browser->setSource(PageUrl("index.html"));
}

QUrl ManualWindow::PageUrl(const QString& page) {
    // The page name is appended as given, so PageUrl("table.html") is
    // qrc:/brimsol/manual/table.html; the title logic compares sources against these URLs.
    return QUrl(QStringLiteral("qrc:/brimsol/manual/") + page);
}

void ManualWindow::ShowPage(const QString& page) {
    // Setting the same source again is skipped, so the page already shown is not reloaded; show,
    // raise and activateWindow also bring back a hidden or covered window.
    if (m_browser->source() != PageUrl(page)) m_browser->setSource(PageUrl(page));
    show();
    raise();
    activateWindow();
}
