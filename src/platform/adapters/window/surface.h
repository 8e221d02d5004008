// The window's CPU path, for displays without a GPU: the frame scaled by our own code into the
// SDL window surface and sent whole when the window needs all of it; after that only the pixels
// that changed since the frame the window shows (one walk over the frame, changes.h). Two
// presenters, picked by window.cpp: on X11 the changed pixels drawn straight on the window in
// their colours (fills.h); elsewhere (Wayland, Windows) drawn into the surface and the tiles
// around them sent.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/adapters/window/fills.h"
#include "platform/adapters/window/presenter.h"
#include "platform/adapters/window/x11.h"
#include "platform/fit.h"

// The window surface and the frame it was last drawn with, shared by both presenters.
class WindowSurface {
  public:
    // Takes the window's surface, which SDL must not back with a texture of its own; false if
    // there is none with 32-bit pixels. Called again after a resize (the old surface is gone).
    bool Open(SDL_Window* window, const ScreenMode& mode);
    void Close();
    // Whether the window shows a frame of ours that the changes can be drawn over; the fit.
    bool Current(const Framebuffer& screen) const;
    Fit Fitted() const;
    // The whole window drawn from the frame and sent.
    void ShowWhole(const Framebuffer& screen);
    void Forget() { shown.clear(); }

    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    int rows = 0;                     // the picture's square-pixel rows
    std::uint32_t colours[16] = {};   // the palette in the surface's pixel format
    std::vector<std::uint8_t> shown;  // the frame the window shows; empty: draw it whole

  private:
    void Shrink(const Framebuffer& screen, int fitW, int fitH, std::uint32_t* picture);
    const ScreenMode* mode_ = nullptr;
};

// X11: the pixels that changed as points and rectangles on the window (one request a colour).
class X11FillsPresenter final : public Presenter {
  public:
    bool Open(SDL_Window* window, const ScreenMode& mode, bool paced) override;
    void Close() override;
    void Show(const Framebuffer& screen) override;
    void Resized() override;
    void Exposed() override { surface_.Forget(); }

  private:
    WindowSurface surface_;
    const ScreenMode* mode_ = nullptr;
    X11Drawing x11_;
    WindowFills fills_;  // what this frame sends
};

// Elsewhere: the changed pixels drawn into the surface, the 64x64 tiles that hold them sent,
// merged along each row of tiles.
class SurfaceTilesPresenter final : public Presenter {
  public:
    bool Open(SDL_Window* window, const ScreenMode& mode, bool paced) override;
    void Close() override { surface_.Close(); }
    void Show(const Framebuffer& screen) override;
    void Resized() override;
    void Exposed() override { surface_.Forget(); }

  private:
    static constexpr int kTile = 64;  // in screen pixels
    WindowSurface surface_;
    const ScreenMode* mode_ = nullptr;
    std::vector<bool> dirty_;  // by tile, row after row of tiles
    std::vector<SDL_Rect> sent_;
};
