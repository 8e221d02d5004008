// Where there is no X11 (the Windows build): an SDL window is never an X11 one.
#include "platform/adapters/window/x11_window.h"

bool OpenOnSdlWindow(X11Drawing&, SDL_Window*) {
    return false;
}

int X11WindowProtocolErrors(SDL_Window*) {
    return 0;
}
