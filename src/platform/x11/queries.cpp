// Questions put to the X server on a connection of their own, before a window is made: whether it
// renders directly, whether its screen keeps a colour map, whether a compositor runs; and the
// monitors the screen spans, on a connection given.
#include "platform/x11/queries.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>

#include <string>

bool X11RendersDirectly(const char* display) {
    Display* x = XOpenDisplay(display);
    if (x == nullptr) return true;
    int opcode = 0, event = 0, error = 0;
    const bool direct = XQueryExtension(x, "DRI3", &opcode, &event, &error) ||
                        XQueryExtension(x, "DRI2", &opcode, &event, &error);
    XCloseDisplay(x);
    return direct;
}

int X11ColourMapDepth(const char* display) {
    Display* x = XOpenDisplay(display);
    if (x == nullptr) return 0;
    const Visual* visual = DefaultVisual(x, DefaultScreen(x));
    const int depth = visual->c_class == TrueColor || visual->c_class == DirectColor
                          ? 0
                          : DefaultDepth(x, DefaultScreen(x));
    XCloseDisplay(x);
    return depth;
}

std::vector<Area> X11Monitors(Display* display) {
    std::vector<Area> monitors;
    int count = 0;
    XineramaScreenInfo* heads =
        XineramaIsActive(display) ? XineramaQueryScreens(display, &count) : nullptr;
    for (int i = 0; i < count; ++i)
        monitors.push_back(Area{heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height});
    if (heads != nullptr) XFree(heads);
    return monitors;
}

bool X11Composited(const char* display) {
    Display* x = XOpenDisplay(display);
    if (x == nullptr) return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x));
    const bool composited = XGetSelectionOwner(x, XInternAtom(x, name.c_str(), False)) != 0;
    XCloseDisplay(x);
    return composited;
}
