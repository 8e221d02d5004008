// What is sent to an X11 window for the pixels that changed between two frames: each one as the
// window pixels it covers, in its colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/fit.h"
#include "platform/core/framebuffer.h"

// Window pixels, laid out as Xlib's XPoint and XRectangle.
struct WindowPoint {
    std::int16_t x, y;
};
static_assert(sizeof(WindowPoint) == 4);
struct WindowRect {
    std::int16_t x, y;
    std::uint16_t width, height;
};

// By colour (the palette index): points, where a changed pixel covers a handful of window
// pixels (an X server draws a point for a tenth of what a small rectangle costs it), else
// rectangles, runs of one colour along a row merged.
class WindowFills {
  public:
    std::span<const WindowPoint> Points(int colour) const {
        const auto c = static_cast<std::size_t>(colour);
        return {store_[c].data(), count_[c]};
    }
    std::array<std::vector<WindowRect>, 16> rects;

    bool Empty() const;
    void Clear();
    // Makes room for `more` points of every colour.
    void Room(int more);
    // Where the next n points of a colour go (within the room made).
    WindowPoint* Add(int colour, int n) {
        const auto c = static_cast<std::size_t>(colour);
        WindowPoint* at = store_[c].data() + count_[c];
        count_[c] += static_cast<std::size_t>(n);
        return at;
    }

  private:
    // Grown only, so a frame writes its points without a check each.
    std::array<std::vector<WindowPoint>, 16> store_;
    std::array<std::size_t, 16> count_{};
};

// Window pixels a changed pixel may cover and still go as points.
inline constexpr int kMostPoints = 16;

// What turns the window from `shown` (the frame it shows) into `screen` within `changed`, into
// `out` (emptied first). `rows` is the picture's rows (SquareRows); fit.factor is at least 1.
void ChangedFills(const std::uint8_t* shown, const Framebuffer& screen, const PixelRect& changed,
                  int rows, const Fit& fit, WindowFills& out);
