// CBrimsolApp: the application object. It owns the QApplication and runs the main dialog
// until it closes.
#pragma once

#include <QApplication>
#include <QIcon>
#include <optional>

class CBrimsolApp {
public:
    /// Answers --help and --version (and -h, -v) on standard output before any window
    /// system is needed: the exit code when one of them was given, nothing otherwise. Other
    /// arguments are left for the application (Qt's own, such as -platform, included).
    static std::optional<int> AnswerInformationOptions(int argc, char** argv);

    /// The program's icon: the desktop theme's "brimsol", or the built-in pictures where the
    /// theme has none.
    static QIcon Icon();

    /// `argc` and `argv` must outlive the object (Qt keeps references to them).
    CBrimsolApp(int& argc, char** argv);

    /// Shows the main dialog, with the table file named on the command line if any
    /// (`brimsol [TABLE.csv]`), and runs until it closes. Returns the exit code: 2 for
    /// arguments it does not understand.
    int Run();

private:
    QApplication m_app;
};
