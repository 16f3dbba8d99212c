// WindowMenus: the menus of the main window that route to its panels rather than to the
// document: View (the plots shown, the waveform's zoom), Sound (the sound panel's transport
// and output device) and Help (the Brimsol Manual, What's This, About). The window builds the
// File and Edit menus itself; these come after them, Help last.
#pragma once

#include <QObject>

class ManualWindow;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class SoundPanel;

class WindowMenus : public QObject {
    Q_OBJECT

public:
    /// Menus for `window`, whose sound panel is `sound`; both outlive this object.
    WindowMenus(QMainWindow* window, SoundPanel* sound);

    /// Adds View, Sound and Help to `bar`, in that order; Help holds Brimsol Manual (F1),
    /// What's This? (Shift+F1) and then `about`. Renames the panel's actions so that every
    /// Alt key stays unique among the window's menus, labels and buttons.
    void AddTo(QMenuBar* bar, QAction* about);

    /// The View menu, for the choices that later belong there.
    QMenu* ViewMenu() const { return m_viewMenu; }
    /// The Brimsol Manual's window, once it has been opened; else null.
    ManualWindow* Manual() const { return m_manual; }
    /// Opens the Brimsol Manual at its contents in its own window, or raises it when open.
    void ShowManual();

private:
    QMenu* BuildViewMenu(QMenuBar* bar);
    QMenu* BuildSoundMenu(QMenuBar* bar);
    QMenu* BuildHelpMenu(QMenuBar* bar, QAction* about);

    QMainWindow* m_window;
    SoundPanel* m_sound;
    QMenu* m_viewMenu = nullptr;
    ManualWindow* m_manual = nullptr;
};
