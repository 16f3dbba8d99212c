// brimsol: the desktop tone generator.
#include <csignal>

#include "CBrimsolApp.h"

int main(int argc, char** argv) {
    // A write beyond a file-size limit (ulimit -f) then fails with "File too large", which the
    // window reports, instead of the signal ending the program with the table in it.
    std::signal(SIGXFSZ, SIG_IGN);
    // --help and --version need no display, so they are answered before the window system.
    if (const std::optional<int> answered = CBrimsolApp::AnswerInformationOptions(argc, argv))
        return *answered;
    CBrimsolApp app(argc, argv);
    return app.Run();
}
