// The program's dealings with the X server's connection: ending plainly when the server goes
// away, and a guard over the stretch where the window and its renderer are made. Xlib itself
// stays inside this room: its headers define names (None, Status, ...) that clash with ours.
#pragma once

struct _XDisplay;

// From now on a lost X connection prints "globe: the display went away ..." and ends with 4,
// after the exit hooks have finished what the sinks were writing.
void WatchX11Connection();

// Before Xlib connects (SDL's connection or the saver's): its request buffer made room for a
// frame's points (libX11 reads its size, in KB, from XLIBBUFFERSIZE when it connects; a value of
// the user's own stands). With Xlib's 16 KB each colour's points would go out in a write and a
// poll of their own.
void SizeX11RequestBuffer();

// Whether the X server went away (after WatchX11Connection saw it): nothing may be drawn then.
bool X11DisplayLost();

// While the window and its renderer are created: the GL driver crashes (SIGSEGV) when the X
// server dies in the middle. A crash in that stretch once the server has closed the program's
// connection is the display going away — the same line and status 4; any other crash stays one.
// Protocol errors in that stretch are counted instead of ending the process (Xlib's default):
// a way of presenting that caused one has failed to start.
void GuardX11Creation();
void EndX11CreationGuard();
// The protocol errors counted so far, once the server has answered everything sent on
// `display` (none: what has arrived).
int X11ProtocolErrors(_XDisplay* display);
