// Choosing how the window presents a frame: what SDL's renderer needs of the window, and
// whether its GL would only draw on the CPU. Called by window.cpp while it opens the window.
#pragma once

#include <SDL.h>

// The window flags the renderer SDL will pick needs. Without them SDL destroys the window and
// makes a new one when the renderer attaches: a flash on the desktop and a slower start.
Uint32 RendererWindowFlags();

// Whether the window's GL would draw on the CPU (one of Mesa's software rasterisers, which SDL
// reports as accelerated, so the GL renderer string decides). A bare context answers this far
// sooner than a whole renderer would. False for a window without OpenGL.
bool GlRendersOnTheCpu(SDL_Window* window);

// Whether SDL fell back to its own software renderer, which is no better than the surface.
bool IsSoftwareRenderer(SDL_Renderer* renderer);
