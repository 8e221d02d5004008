// What the X server is asked before a window is made, each on a connection of its own (the
// display's name as given), and the monitors its screen spans.
#pragma once

#include <vector>

#include "platform/core/fit.h"

struct _XDisplay;

// Whether a compositing manager runs on the X server (it owns _NET_WM_CM_Sn), which shows each
// present whole even without vsync. False when it cannot tell.
bool X11Composited(const char* display);

// The depth of the screen where its own visual has a colour map (8-bit PseudoColor, say), else 0.
// SDL makes no window on such a visual, and on the DirectColor one beside it the 16 colours come
// out wrong (3 bits a channel, through a map nobody installs without a window manager).
int X11ColourMapDepth(const char* display);

// Whether the X server offers direct rendering (DRI2 or DRI3), without which GL can only run on
// the CPU. True when it cannot tell.
bool X11RendersDirectly(const char* display);

// The monitors the X screen spans (Xinerama's heads, which a RandR server answers too), in the
// root window's coordinates; none where it does not say.
std::vector<Area> X11Monitors(_XDisplay* display);
