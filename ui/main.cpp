// brimsol: the desktop tone generator.
#include "CBrimsolApp.h"

int main(int argc, char** argv) {
    CBrimsolApp app(argc, argv);
    return app.Run();
}
