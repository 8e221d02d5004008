// Choosing how the window presents a frame: the ways to try in order, from the setting and
// what the display offers, and whether to present in step with the display (pure functions,
// table-tested); and the probes that tell what a GL renderer would do.
#pragma once

#include <SDL.h>

#include <vector>

// How GLOBE_PRESENT asks frames to be shown (its words are the window's settings table).
enum class PresentWay { Auto, Gpu, Cpu };

enum class PresenterKind {
    Gpu,           // SDL's renderer on a real GPU (not one of Mesa's rasterisers, not SDL's own)
    AnyRenderer,   // SDL's renderer, wherever it draws
    X11Fills,      // the changed pixels drawn straight on an X11 window
    SurfaceTiles,  // the SDL window surface, its changed tiles sent
};

// The ways to try, first to last. Asked for by name, only that way (gpu: any renderer; cpu:
// the X11 fills, then the surface). Automatic: the CPU first where the X server renders
// nothing directly (Xvfb, VNC), else a GPU; then the CPU; last any renderer at all.
std::vector<PresenterKind> PresentersToTry(PresentWay asked, bool x11, bool directRendering);

// Whether a way draws through SDL's renderer, whose window needs RendererWindowFlags.
bool UsesRenderer(PresenterKind kind);

// The window flags the renderer SDL will pick needs. Without them SDL destroys the window and
// makes a new one when the renderer attaches: a flash on the desktop and a slower start.
Uint32 RendererWindowFlags();

// Whether the window's GL would draw on the CPU (one of Mesa's software rasterisers, which SDL
// reports as accelerated, so the GL renderer string decides). A bare context answers this far
// sooner than a whole renderer would. False for a window without OpenGL.
bool GlRendersOnTheCpu(SDL_Window* window);

// Whether frames are presented in step with the display's refresh (vsync): only when paced, at
// a pace the display can show (`fps` no more than its `refreshHz`); else each present would
// wait for a refresh and the loop could go no faster than the display.
bool InStepWithDisplay(bool paced, int fps, int refreshHz);

// The refresh rate of the display the window is on; 60 when it does not say.
int DisplayRefreshHz(SDL_Window* window);

// Whether SDL fell back to its own software renderer, which is no better than the surface.
bool IsSoftwareRenderer(SDL_Renderer* renderer);
