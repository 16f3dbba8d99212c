// ManualWindow: the Brimsol Manual in a window of its own, beside the main window. The pages
// are HTML compiled into the program as resources under qrc:/brimsol/manual/, so the manual
// is found wherever the program runs (build folder, tests, any prefix) and never differs
// from the program it describes; the package also installs the same pages as files for a
// web browser, which the program does not read.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

class ManualWindow : public QWidget {
    Q_OBJECT

public:
    explicit ManualWindow(QWidget* parent = nullptr);

    /// The address of a page of the manual, e.g. PageUrl("table.html").
    static QUrl PageUrl(const QString& page);
    /// Shows `page` (a file name of the manual, "index.html" for the contents) and raises
    /// the window.
    void ShowPage(const QString& page);
    QTextBrowser* Browser() const { return m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};
