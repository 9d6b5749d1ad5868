// The desktop entry point.
#include "DesktopHost.h"
#include "preview/PreviewApp.h"

int main(int argc, char** argv) {
    return eng::host::runDesktop(argc, argv, [] { return std::make_unique<eng::host::PreviewApp>(); });
}
