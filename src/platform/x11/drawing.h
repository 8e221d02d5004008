// Points and rectangles drawn in one colour straight on an X11 window, and whole pictures as one
// image in the window's own pixel format, whatever its depth (16, 24, 30 bits): the way both the
// window's CPU path and the X11 screensaver show frames.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/changes.h"
#include "platform/core/fit.h"
#include "platform/core/framebuffer.h"
#include "platform/x11/fills.h"

struct _XDisplay;
struct _XGC;

// Drawing on one window through a connection it is given (SDL's own, so that it keeps its order
// with what SDL sends, or the screensaver's). Owns its graphics context.
class X11Drawing {
  public:
    ~X11Drawing() { Close(); }
    // False where the window's visual has no colour channels to make pixels from.
    bool OpenOn(_XDisplay* display, unsigned long window);
    void Close();
    // A colour as the window's pixel value.
    std::uint32_t Pixel(Rgb colour) const;
    void Draw(std::uint32_t pixel, const WindowPoint* points, int pointCount,
              const WindowRect* rects, int rectCount);
    // `area` of the window black but for `picture`, width x height pixel values row after row,
    // at (x, y).
    void PutWhole(const Area& area, const std::vector<std::uint32_t>& picture, int x, int y,
                  int width, int height);
    // Sends what was drawn.
    void Flush();

  private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    _XGC* gc_ = nullptr;
    void* visual_ = nullptr;  // Xlib's Visual (an unnamed struct there)
    int depth_ = 0;
};

// What an X11 window shows of the screen, kept so: the pixels that changed as points and
// rectangles (one request a colour), the whole picture as an image after a resize or an expose.
// No SDL surface, so any depth the X server has.
class X11Picture {
  public:
    // Draws through `x11` (open on the window) screens of `mode`.
    void Start(X11Drawing& x11, const ScreenMode& mode);
    void Forget() { drawn_ = false; }
    // The frame on `area` of the window (all of it, or one monitor's part): only `change`, over
    // the frame it shows there. Smaller than the picture it is drawn whole, shrunk to nearest
    // pixels, or with `keepDots` each pixel the highest colour of those it covers (a
    // screensaver's preview, where no dot may be lost).
    void Show(const Framebuffer& screen, const FrameChange& change, const Area& area,
              bool keepDots = false);

  private:
    void ShowWhole(const Framebuffer& screen, const Area& area, const Fit& fit, bool keepDots);

    X11Drawing* x11_ = nullptr;
    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
    std::uint32_t colours_[16] = {};  // the palette as the window's pixel values
    bool drawn_ = false;              // a frame is drawn whole at `drawnArea_`, at a whole factor
    Area drawnArea_{};
    std::vector<std::uint32_t> picture_;
    WindowFills fills_;  // what this frame sends
};
