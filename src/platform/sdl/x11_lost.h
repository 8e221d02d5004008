// Ends the process plainly when the X server goes away under the window. Kept apart from the
// window adapter because Xlib's headers define names (None, ...) that clash with ours.
// Called by the window adapter once SDL runs on x11.
#pragma once

// From now on a lost X connection prints "globe: the display went away ..." and ends with 4,
// after the exit hooks have finished what the sinks were writing.
void WatchX11Connection();
