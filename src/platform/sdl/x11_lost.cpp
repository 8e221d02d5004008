// Xlib's own handler would print its message and exit with status 1, which the graphics service
// uses for drawing without graphics; this says plainly what happened and uses a status of its own.
// SDL loads the same libX11, so the handler applies to its connection. Called by window.cpp.
#include "platform/sdl/x11_lost.h"

#include <X11/Xlib.h>

#include "platform/host.h"

namespace {

int OnDisplayLost(Display*) {
    HostDiagnostic("the display went away (connection to the X server lost)");
    HostExitNow(4);
}

}  // namespace

void WatchX11Connection() {
    XSetIOErrorHandler(OnDisplayLost);
}
