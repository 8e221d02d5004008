// Where the screen goes in a window or terminal: the largest whole factor of the picture (the
// mode's size with square pixels, 640x480 for EGA too) that fits, centred.
#pragma once

#include <vector>

#include "modes.h"

struct Fit {
    int factor;      // whole factor; 0 when even 1x does not fit and the picture is shrunk
    int x, y, w, h;  // the picture's rectangle in the output
};

Fit FitPicture(int outW, int outH, const ScreenMode& mode);

// A rectangle of the output: a monitor's, where one output spans several.
struct Area {
    int x, y, w, h;
};

// Where the pictures of an output that spans `monitors` go (a screensaver on the whole desktop):
// each monitor's part of the output, which gets a picture of its own fitted to it as FitPicture
// fits a window; the same frame everywhere. A monitor is clipped to the output, one wholly
// outside it (or empty) gets none, and without any the whole output is the one part.
std::vector<Area> MonitorAreas(int outW, int outH, const std::vector<Area>& monitors);

// The factor of a new window: the largest that fits in 90 % of the usable desktop, at least 1.
int WindowFactor(int usableW, int usableH, const ScreenMode& mode);
