// WindowHelp: the What's This texts of the main window's fields, buttons, table and plots,
// read in the window's What's This mode (Help > What's This?, Shift+F1). The Brimsol Manual
// says more; these say what one control does and takes.
#pragma once

#include <QCoreApplication>

class FieldRow;
class QAbstractItemView;
class ReloadBar;
class SoundPanel;

class WindowHelp {
    Q_DECLARE_TR_FUNCTIONS(WindowHelp)

public:
    /// Gives every field, button and plot of the window its What's This text. The sound
    /// panel's buttons take theirs from their actions.
    static void Describe(FieldRow& fields, QAbstractItemView& grid, SoundPanel& sound,
                         ReloadBar& reloadBar);
    /// Gives What's This texts to the status bar's own buttons: the rest of the messages and
    /// the cancel of a table being opened. Call once the window has built its status bar.
    static void DescribeStatusBar(QWidget& window);
};
