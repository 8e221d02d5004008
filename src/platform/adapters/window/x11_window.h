// The window's X11 presenter: the changed pixels drawn straight on the SDL window's X11 window
// in their colours, by the X11 room's picture (no SDL surface, so any depth the X server has).
// Apart from window.cpp because only this pair of files knows SDL's X11 window info.
#pragma once

#include <SDL.h>

#include "platform/adapters/window/presenter.h"

// The presenter; it opens only on an X11 window (not on Wayland or Windows).
Presenter& X11Presenter();

// The protocol errors counted while the window was made (connection.h), once the server has
// answered all that SDL sent for it.
int X11WindowProtocolErrors(SDL_Window* window);
