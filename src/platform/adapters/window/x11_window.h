// The SDL window's way into the X11 room: its X connection and window, where SDL made it on X11.
// Apart from window.cpp because only this pair of files knows SDL's X11 window info.
#pragma once

#include <SDL.h>

#include "platform/adapters/x11/drawing.h"

// Opens `x11` on the SDL window; false where the window is not an X11 one (Wayland, Windows).
bool OpenOnSdlWindow(X11Drawing& x11, SDL_Window* window);

// The protocol errors counted while the window was made (connection.h), once the server has
// answered all that SDL sent for it.
int X11WindowProtocolErrors(SDL_Window* window);
