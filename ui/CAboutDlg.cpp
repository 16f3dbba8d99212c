/*
 * Builds the About dialog: the application icon, a version line and a one-line description in a
 * grid, with an OK button that accepts the dialog.
 */
#include "CAboutDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "BrimsolVersion.h"
#include "CBrimsolApp.h"

namespace {
constexpr int kIconSize = 32;  // pixels, beside the two lines of text
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Brimsol"));
    setObjectName("aboutDialog");

    auto* icon = new QLabel(this);
    icon->setObjectName("aboutIcon");
    icon->setPixmap(CBrimsolApp::Icon().pixmap(kIconSize, kIconSize));
    auto* version = new QLabel(tr("Brimsol Version %1").arg(QStringLiteral(BRIMSOL_VERSION)), this);
    // Plain text, so the version string is shown as written and never read as rich text.
    version->setTextFormat(Qt::PlainText);
    auto* blurb =
        new QLabel(tr("An additive tone generator: 96 kHz, mono, 16-bit wave files."), this);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // The icon spans both text rows in column 0, the texts share column 1, and OK sits at the top
    // of column 2.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(version, 0, 1);
    layout->addWidget(blurb, 1, 1);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    layout->setHorizontalSpacing(16);
    // SetFixedSize sizes the dialog to its layout's size hint and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
