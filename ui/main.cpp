// brimsol: the desktop tone generator.
#include "CBrimsolApp.h"

int main(int argc, char** argv) {
    // --help and --version need no display, so they are answered before the window system.
    if (const std::optional<int> answered = CBrimsolApp::AnswerInformationOptions(argc, argv))
        return *answered;
    CBrimsolApp app(argc, argv);
    return app.Run();
}
