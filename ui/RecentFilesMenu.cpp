/*
 * Builds the Open Recent menu from the document controller's list. The constructor fills it once,
 * and refills it one event-loop turn after each change the controller reports. Each entry keeps
 * its path and opens it through the controller only if the canOpen callback agrees at click time;
 * the last entry clears the list.
 */
#include "RecentFilesMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "DocumentController.h"

RecentFilesMenu::RecentFilesMenu(DocumentController* document, std::function<bool()> canOpen,
                                 QWidget* parent)
        : QMenu(tr("Open &Recent"), parent), m_document(document), m_canOpen(std::move(canOpen)) {
    setObjectName("recentMenu");
    connect(m_document, &DocumentController::recentFilesChanged, this, [this] {
        // Later, on the event loop: the entry whose command runs now must outlive its signal.
        QTimer::singleShot(0, this, &RecentFilesMenu::Fill);
    });
    Fill();
}

void RecentFilesMenu::Fill() {
    clear();
    const QStringList recent = m_document->RecentFiles();
    for (int i = 0; i < recent.size(); ++i) {
        const QString& path = recent.at(i);
        // Ampersands in the name and folder are doubled below so that Qt shows them as written
        // rather than as mnemonics; only the leading digit, i + 1 (1 for the newest), is a
        // mnemonic.
        const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        // "&1 chord.csv  (/home/me/tones)": a digit to choose it by, then the name.
        QAction* action = addAction(tr("&%1 %2  (%3)")
                                        .arg(i + 1)
                                        .arg(QFileInfo(path).fileName().replace('&', "&&"),
                                             QString(folder).replace('&', "&&")));
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] {
            if (m_canOpen()) m_document->OpenRecent(path);
        });
    }
    // The separator is added only when there are entries; an empty list leaves just a disabled
    // Clear List.
    if (!recent.isEmpty()) addSeparator();
    QAction* clearList = addAction(tr("&Clear List"));
    clearList->setEnabled(!recent.isEmpty());
    connect(clearList, &QAction::triggered, m_document, &DocumentController::ClearRecentFiles);
}
