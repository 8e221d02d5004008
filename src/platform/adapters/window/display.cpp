// Finding a display for the window: SDL's video brought up only on a display the environment
// points at (X11, Wayland, the console's DRM), never on SDL's offscreen or dummy drivers, and
// refused on an X screen whose colour map cannot show the 16 colours; and --video list's line.
#include "platform/adapters/window/window.h"

#define SDL_MAIN_HANDLED  // the program's own main, not SDL's
#include <SDL.h>

#include <string>
#include <string_view>

#include "platform/adapters/window/wayland.h"
#include "platform/adapters/window/window_adapter.h"
#include "platform/core/host.h"
#include "platform/x11/connection.h"
#include "platform/x11/queries.h"

namespace {

bool IsRealDisplay(const char* driver) {
    if (driver == nullptr) return false;
    for (std::string_view real : {"x11", "wayland", "kmsdrm", "cocoa", "windows"})
        if (real == driver) return true;
    return false;
}

// The depth of an X screen passed over as too shallow for the 16 colours, 0 if none was; said on
// the way to the report, or in --video list (describing).
int colourMapDepth = 0;
bool describing = false;
std::string ColourMapRefusal() {
    return "the display is " + std::to_string(colourMapDepth) +
           "-bit with a colour map, on which the window cannot show the 16 colours exactly: it "
           "needs 15 bits or more";
}

// Brings SDL's video up on `driver` (nullptr: SDL's own choice); true if that is a real display.
bool StartVideo(const char* driver) {
    const char* named = driver != nullptr ? driver : HostEnvironment("SDL_VIDEODRIVER");
    if (named != nullptr && std::string_view(named) == "wayland" && !WaylandOffersASeat())
        return false;  // SDL would crash in its start-up there
    if (driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    // Before SDL connects: an X server that dies from the first request on ends the process
    // plainly, never through Xlib's own exit. Harmless if SDL picks another driver.
    WatchX11Connection();
    SizeX11RequestBuffer();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // With no display SDL falls back to its offscreen or dummy driver: that is no screen.
    const char* current = SDL_GetCurrentVideoDriver();
    // An 8-bit X screen: SDL takes no visual with a colour map, and on the DirectColor one
    // beside it the 16 colours come out wrong. Asked once SDL is connected: a display that
    // never answers holds SDL's connection, not this one.
    if (std::string_view(current) == "x11") {
        if (const int depth = X11ColourMapDepth(HostEnvironment("DISPLAY")); depth > 0) {
            colourMapDepth = depth;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
    }
    if (IsRealDisplay(current)) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

bool IsSet(const char* name) {
    const char* value = HostEnvironment(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

Adapter* ProbeWindow(const RunSettings&) {
    Adapter* const adapter = &TheWindow();
    // SDL must leave SIGINT and SIGTERM to the console service's break key.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (IsSet("SDL_VIDEODRIVER")) return StartVideo(nullptr) ? adapter : nullptr;
    // Only ask for a display that the environment points at. Probing blindly makes the
    // libraries print their own complaints on the text screen, which must stay untouched.
    const char* candidates[4];
    int count = 0;
#ifdef _WIN32
    candidates[count++] = "windows";  // a Windows desktop is always there
#endif
    if (IsSet("DISPLAY")) candidates[count++] = "x11";
    if (IsSet("WAYLAND_DISPLAY")) candidates[count++] = "wayland";
    if (HostCanReadWrite("/dev/dri/card0")) candidates[count++] = "kmsdrm";
    colourMapDepth = 0;
    for (int i = 0; i < count; ++i)
        if (StartVideo(candidates[i])) return adapter;
    if (colourMapDepth > 0 && !describing) HostDiagnostic(ColourMapRefusal());
    return nullptr;
}

std::string DescribeWindow(const RunSettings& settings) {
    describing = true;
    const bool found = ProbeWindow(settings) != nullptr;
    describing = false;
    if (!found) {
        if (colourMapDepth > 0) return "cannot start: " + ColourMapRefusal();
        if (!IsSet("SDL_VIDEODRIVER") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
            return "cannot start: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return "cannot start: the display the environment names cannot be reached";
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    std::string text = "can start: a window on " + driver;
    if (driver == "x11") {
        text += std::string(" display ") + HostEnvironment("DISPLAY");
        if (!X11RendersDirectly(HostEnvironment("DISPLAY")))
            text += ", drawn on the CPU (the X server renders nothing directly)";
    }
    // The monitors, as --monitor counts them.
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        text += (i == 0 ? "; monitors: " : ", ") + std::to_string(i + 1) + " (" +
                std::to_string(bounds.w) + "x" + std::to_string(bounds.h) + ")";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return text;
}
