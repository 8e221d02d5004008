// The window's CPU path: the frame scaled by our own code into the window surface, sent whole
// when the window needs all of it; after that only the pixels that changed since the frame the
// window shows: on X11 drawn straight on the window in their colours (fills.h), elsewhere as
// the tiles around them. Used by window.cpp where there is no GPU (GLOBE_PRESENT=cpu, or auto on a
// software GL).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/adapters/window/x11.h"
#include "platform/fit.h"
#include "platform/framebuffer.h"
#include "platform/modes.h"

class SurfacePresenter {
  public:
    // Takes the window's surface, which SDL must not back with a texture of its own; false if
    // there is none with 32-bit pixels. Called again after a resize (the old surface is gone).
    bool Open(SDL_Window* window, const ScreenMode& mode);
    bool IsOpen() const { return surface_ != nullptr; }
    void Close();
    // Shows the frame: only the dots that moved, or the whole window after Open, Forget or a
    // shrink below 1x.
    void Present(const Framebuffer& screen);
    // The window lost its content (an expose: the X server keeps no copy): draw it all next.
    void Forget() { onWindow_.clear(); }

  private:
    void Fill(const Framebuffer& screen, const Fit& fit);
    void Shrink(const Framebuffer& screen, int fitW, int fitH, std::uint32_t* picture);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
    std::uint32_t colours_[16] = {};      // the palette in the surface's pixel format
    std::vector<std::uint8_t> onWindow_;  // the frame the surface shows; empty: draw it whole
    // What changed in a frame: tiles of the screen, the same as picture rows, as sent.
    static constexpr int kTile = 64;
    std::vector<PixelRect> tiles_, parts_;
    std::vector<SDL_Rect> sent_;
    bool filling_ = false;  // changes are filled on the X11 window
    WindowFills fills_;     // what this frame sends
};
