// The window's own dealings with Xlib: ending plainly when the X server goes away, and asking
// the server whether it renders directly. Kept apart from the window adapter because Xlib's
// headers define names (None, Status, ...) that clash with ours. Called by window.cpp.
#pragma once

// From now on a lost X connection prints "globe: the display went away ..." and ends with 4,
// after the exit hooks have finished what the sinks were writing.
void WatchX11Connection();

// Whether the X server went away (after WatchX11Connection saw it): nothing may be drawn then.
bool X11DisplayLost();

// While the window and its renderer are created: the GL driver crashes (SIGSEGV) when the X
// server dies in the middle. A crash in that stretch once the server has closed the program's
// connection is the display going away — the same line and status 4; any other crash stays one.
void GuardX11Creation();
void EndX11CreationGuard();

// Whether a compositing manager runs on the X server (it owns _NET_WM_CM_Sn), which shows each
// present whole even without vsync. False when it cannot tell.
bool X11Composited(const char* display);

// Whether the X server offers direct rendering (DRI2 or DRI3), without which GL can only run on
// the CPU. True when it cannot tell.
bool X11RendersDirectly(const char* display);
