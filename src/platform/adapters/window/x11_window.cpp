// The SDL window's X connection and window (SDL's window info), handed to the X11 room.
#include "platform/adapters/window/x11_window.h"

#include <SDL_syswm.h>

#include "platform/adapters/x11/connection.h"

namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) &&
           info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

bool OpenOnSdlWindow(X11Drawing& x11, SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, info)) {
        x11.Close();
        return false;
    }
    return x11.OpenOn(info.info.x11.display, info.info.x11.window);
}

int X11WindowProtocolErrors(SDL_Window* window) {
    SDL_SysWMinfo info;
    return X11ProtocolErrors(X11Info(window, info) ? info.info.x11.display : nullptr);
}
