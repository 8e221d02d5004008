// The window's CPU path, for displays without a GPU: the frame scaled by our own code into the
// SDL window surface and sent whole when the window needs all of it; after that only the pixels
// that changed since the frame the window shows (the screen loop's change, walked once,
// changes.h), drawn into the surface and the tiles around them sent. On X11 the X11 presenter
// (x11_presenter.h) draws the changes straight on the window instead.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/adapters/window/presenter.h"
#include "platform/core/fit.h"

// The window surface and the frame it was last drawn with, shared by both presenters. Frames
// are drawn in 32-bit pixels: straight into the window's surface where it has them, else into a
// canvas of the window's size that is copied onto it, SDL converting (a 16-bit display, and any
// other SDL offers).
class WindowSurface {
  public:
    // Takes the window's surface, which SDL must not back with a texture of its own; false if
    // there is none. Called again after a resize (the old surface is gone).
    bool Open(SDL_Window* window, const ScreenMode& mode);
    void Close();
    // Whether the surface shows a frame of ours that changes can be drawn over; the fit.
    bool Current() const;
    Fit Fitted() const;
    // The whole window drawn from the frame and sent.
    void ShowWhole(const Framebuffer& screen);
    // Sends these parts of what was drawn to the window.
    void Send(const SDL_Rect* rects, int count);

    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;  // the window's
    SDL_Surface* canvas = nullptr;   // where frames are drawn: `surface`, or a 32-bit copy
    int rows = 0;                    // the picture's square-pixel rows
    std::uint32_t colours[16] = {};  // the palette in the canvas's pixel format
    bool drawn = false;              // a frame is drawn whole on it, at a whole factor

  private:
    void FreeCanvas();
    const ScreenMode* mode_ = nullptr;
};

// The changed pixels drawn into the surface, the 64x64 tiles that hold them sent, merged along
// each row of tiles.
class SurfaceTilesPresenter final : public Presenter {
  public:
    bool Open(SDL_Window* window, const ScreenMode& mode, bool paced) override;
    void Close() override { surface_.Close(); }
    void Show(const Framebuffer& screen, const FrameChange& change) override;
    void Resized() override;

  private:
    static constexpr int kTile = 64;  // in screen pixels
    WindowSurface surface_;
    const ScreenMode* mode_ = nullptr;
    std::vector<bool> dirty_;  // by tile, row after row of tiles
    std::vector<SDL_Rect> sent_;
};
