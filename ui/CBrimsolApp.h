// CBrimsolApp: the application object. It owns the QApplication and runs the main dialog
// until it closes.
#pragma once

#include <QApplication>

class CBrimsolApp {
public:
    /// `argc` and `argv` must outlive the object (Qt keeps references to them).
    CBrimsolApp(int& argc, char** argv);

    /// Shows the main dialog, with the table file named on the command line if any
    /// (`brimsol [TABLE.csv]`), and runs until it closes. Returns the exit code.
    int Run();

private:
    QApplication m_app;
};
