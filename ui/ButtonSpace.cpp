/*
 * Lets Space press a focused button even though the window's shortcut is also Space. Install makes
 * one filter, owned by the window, and puts it on each focusable button that exists when Install
 * runs.
 */
#include "ButtonSpace.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

void ButtonSpace::Install(QWidget* window) {
    auto* filter = new ButtonSpace(window);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // A button with Qt::NoFocus never holds the key focus, so it never sees Space and needs no
        // filter.
        if (button->focusPolicy() != Qt::NoFocus) button->installEventFilter(filter);
    }
}

bool ButtonSpace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override hands the key to the button instead of the shortcut.
        if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
