// ButtonSpace: Space presses a focused button or check box, as everywhere on the desktop,
// although the window's Play/Stop shortcut is Space. The shortcut stays for every other
// widget (the grid, the plots); a text field keeps its Space for itself anyway.
#pragma once

#include <QObject>

class QWidget;

class ButtonSpace : public QObject {
    Q_OBJECT

public:
    /// Watches every button and check box inside `window` that takes the focus; owned by it.
    static void Install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
