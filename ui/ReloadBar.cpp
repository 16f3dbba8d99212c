/*
 * A bar built hidden, with a message and two buttons. Offer fills the message with the path and
 * shows the bar; Reload hides it and then emits reloadRequested; Keep This Table only hides it.
 */
#include "ReloadBar.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ReloadBar::ReloadBar(QWidget* parent) : QWidget(parent) {
    setObjectName("reloadBar");
    m_text = new QLabel(this);
    // Plain text, so a path with markup characters is shown as written.
    m_text->setTextFormat(Qt::PlainText);
    auto* reload = new QPushButton(tr("Relo&ad"), this);
    reload->setObjectName("reloadButton");
    auto* keep = new QPushButton(tr("&Keep This Table"), this);
    keep->setObjectName("keepButton");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_text, 1);
    row->addWidget(reload);
    row->addWidget(keep);
    hide();
    connect(reload, &QPushButton::clicked, this, [this] {
        hide();
        emit reloadRequested();
    });
    connect(keep, &QPushButton::clicked, this, &QWidget::hide);
}

void ReloadBar::Offer(const QString& path) {
    m_text->setText(
        tr("%1 was changed by another program. Reload it?").arg(QDir::toNativeSeparators(path)));
    show();
}
