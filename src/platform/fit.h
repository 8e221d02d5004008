// Where the screen goes in a window or terminal: the largest whole factor of the picture (the
// mode's size with square pixels, 640x480 for EGA too) that fits, centred. Called by adapters.
#pragma once

#include "modes.h"

struct Fit {
    int factor;      // whole factor; 0 when even 1x does not fit and the picture is shrunk
    int x, y, w, h;  // the picture's rectangle in the output
};

Fit FitPicture(int outW, int outH, const ScreenMode& mode);

// The factor of a new window: the largest that fits in 90 % of the usable desktop, at least 1.
int WindowFactor(int usableW, int usableH, const ScreenMode& mode);
