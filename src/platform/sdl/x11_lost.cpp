// Xlib's own handler would print its message and exit with status 1, which the graphics service
// uses for drawing without graphics; this says plainly what happened and uses a status of its own.
// SDL loads the same libX11, so the handler applies to its connection. Called by window.cpp.
#include "platform/sdl/x11_lost.h"
// Before Xlib, which defines Status (a parameter name there) as a macro.
#include "platform/console.h"
#include "platform/host.h"
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace {

int OnDisplayLost(Display*) {
    HostDiagnostic("the display went away (connection to the X server lost)");
    // The exit hooks still finish snapshots and recordings; none of them touches the display.
    Halt(4);
}

}  // namespace

void WatchX11Connection() {
    XSetIOErrorHandler(OnDisplayLost);
}
