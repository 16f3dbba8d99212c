// RecentFilesMenu: File > Open Recent, the document controller's recent table files, newest
// first, each with a digit to choose it by, then "Clear List". It fills itself again whenever
// the list changes.
#pragma once

#include <QMenu>

#include <functional>

class DocumentController;

class RecentFilesMenu : public QMenu {
    Q_OBJECT

public:
    /// The recent files of `document`; an entry opens its file only while `canOpen` says so.
    RecentFilesMenu(DocumentController* document, std::function<bool()> canOpen, QWidget* parent);

private:
    void Fill();

    DocumentController* m_document;
    std::function<bool()> m_canOpen;
};
