// Which pixels of an X11 window a change between two frames covers, as points and rectangles by
// colour (fills.h).
#include "platform/x11/fills.h"

#include "platform/core/changes.h"
#include "platform/core/pixels.h"

void ChangedFills(const std::uint8_t* shown, const Framebuffer& screen, const PixelRect& changed,
                  int rows, const Fit& fit, WindowFills& out) {
    out.Clear();
    const int f = fit.factor;
    int rowOf = -1;                // the screen row that the following are for
    int top = 0, tall = 0, n = 0;  // its picture rows in window pixels, and points a pixel
    ForEachChange(shown, screen.pixels, screen.pitch, changed, [&](int x, int y, int pixel) {
        const int colour = pixel & 0x0F;
        if (y != rowOf) {
            const PixelRect picture = PictureRowsOf(PixelRect{0, y, 0, y}, screen.height, rows);
            top = fit.y + picture.top * f;
            tall = (picture.bottom - picture.top + 1) * f;
            n = f * tall <= kMostPoints ? f * tall : 0;
            if (n > 0) out.Room(screen.width * n);  // the most a row can add to one colour
            rowOf = y;
        }
        const int left = fit.x + x * f;
        if (n > 0) {
            WindowPoint* p = out.Add(colour, n);
            for (int dy = 0; dy < tall; ++dy)
                for (int dx = 0; dx < f; ++dx)
                    *p++ = WindowPoint{static_cast<std::int16_t>(left + dx),
                                       static_cast<std::int16_t>(top + dy)};
            return;
        }
        auto& rects = out.rects[static_cast<std::size_t>(colour)];
        if (!rects.empty() && rects.back().y == top &&
            rects.back().x + rects.back().width == left) {
            rects.back().width = static_cast<std::uint16_t>(rects.back().width + f);
            return;
        }
        rects.push_back(WindowRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                                   static_cast<std::uint16_t>(f),
                                   static_cast<std::uint16_t>(tall)});
    });
}

bool WindowFills::Empty() const {
    for (std::size_t c = 0; c < 16; ++c)
        if (count_[c] != 0 || !rects[c].empty()) return false;
    return true;
}

void WindowFills::Clear() {
    count_.fill(0);
    for (auto& r : rects) r.clear();
}

void WindowFills::Room(int more) {
    for (std::size_t c = 0; c < 16; ++c)
        if (store_[c].size() < count_[c] + static_cast<std::size_t>(more))
            store_[c].resize(count_[c] + static_cast<std::size_t>(more));
}
