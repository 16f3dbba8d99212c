/*
 * Builds the status bar's busy bar and cancel button and ties them to the document controller:
 * loadStarted shows the widget, loadEnded hides it, and the button calls CancelLoad.
 */
#include "OpenProgress.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

#include "DocumentController.h"

OpenProgress::OpenProgress(DocumentController* document, QWidget* parent) : QWidget(parent) {
    auto* progress = new QProgressBar(this);
    progress->setObjectName("openProgress");
    progress->setRange(0, 0);  // busy: the read gives no fraction
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    auto* cancel = new QPushButton(tr("&Cancel Opening"), this);
    cancel->setObjectName("cancelOpen");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(progress);
    layout->addWidget(cancel);
    // Hidden from the start, so nothing shows before the first load.
    hide();
    connect(cancel, &QPushButton::clicked, document, &DocumentController::CancelLoad);
    connect(document, &DocumentController::loadStarted, this, &QWidget::show);
    connect(document, &DocumentController::loadEnded, this, &QWidget::hide);
}
