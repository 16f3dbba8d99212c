#include "CBrimsolApp.h"

#include <QIcon>
#include <QStringList>

#include "CBrimsolDlg.h"

CBrimsolApp::CBrimsolApp(int& argc, char** argv) : m_app(argc, argv) {
    QApplication::setApplicationName(QStringLiteral("Brimsol"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setDesktopFileName(QStringLiteral("brimsol"));
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/brimsol/brimsol-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

int CBrimsolApp::Run() {
    CBrimsolDlg dialog;
    dialog.show();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) dialog.OpenTableFile(arguments.at(1));
    return QApplication::exec();
}
