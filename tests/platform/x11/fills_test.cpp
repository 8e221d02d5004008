// What the window's CPU path sends for a frame, checked by drawing it: the points and rectangles
// put on a window that shows the frame before must leave exactly the new frame, scaled.
#include "platform/x11/fills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/pixels.h"

namespace {

// A window of w x h pixels, drawn the way the X server draws what it is sent.
struct Window {
    int w, h;
    std::vector<std::uint32_t> pixels;

    void Draw(const WindowFills& fills) {
        for (int c = 0; c < 16; ++c) {
            for (const WindowPoint& p : fills.Points(c))
                At(p.x, p.y) = static_cast<std::uint32_t>(c);
            for (const WindowRect& r : fills.rects[static_cast<std::size_t>(c)])
                for (int y = r.y; y < r.y + r.height; ++y)
                    for (int x = r.x; x < r.x + r.width; ++x)
                        At(x, y) = static_cast<std::uint32_t>(c);
        }
    }
    std::uint32_t& At(int x, int y) {
        EXPECT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << x << "," << y;
        return pixels[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w +
                      std::clamp(x, 0, w - 1)];
    }
};

TEST(ChangedFills, DrawingThemOnTheFrameBeforeLeavesTheNewFrame) {
    struct Case {
        int width, height, rows, factor;
        bool points, rects;  // what they go as
    } const cases[] = {
        {70, 9, 9, 1, true, false},
        {70, 9, 9, 2, true, false},
        {70, 9, 9, 4, true, false},
        {70, 9, 9, 5, false, true},
        {21, 7, 10, 1, true, false},
        {21, 7, 10, 2, true, false},
        // Rows one picture row tall go as 9 points a pixel, those two rows tall as rectangles.
        {21, 7, 10, 3, true, true},
    };
    std::uint32_t identity[16];
    for (std::uint32_t i = 0; i < 16; ++i) identity[i] = i;
    for (const Case& c : cases) {
        const int pitch = c.width + 5;
        std::vector<std::uint8_t> before(static_cast<std::size_t>(pitch) * c.height), after(before);
        std::uint32_t seed = static_cast<std::uint32_t>(c.width * 31 + c.factor);
        auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
        for (std::size_t i = 0; i < before.size(); ++i) {
            before[i] = next() % 3 == 0 ? static_cast<std::uint8_t>(next() % 16) : 0;
            after[i] = next() % 4 == 0 ? static_cast<std::uint8_t>(next() % 16) : before[i];
        }
        const Fit fit{c.factor, 3, 2, c.width * c.factor, c.rows * c.factor};
        Window window{fit.x + fit.w + 4, fit.y + fit.h + 3, {}};
        window.pixels.assign(static_cast<std::size_t>(window.w) * window.h, 99);
        auto scaled = [&](std::vector<std::uint8_t>& frame) {
            std::vector<std::uint32_t> w = window.pixels;
            ScaleToPixels(Framebuffer{c.width, c.height, pitch, frame.data()}, c.rows, c.factor,
                          PixelRect{0, 0, c.width - 1, c.rows - 1}, identity,
                          w.data() + static_cast<std::size_t>(fit.y) * window.w + fit.x,
                          window.w * 4);
            return w;
        };
        window.pixels = scaled(before);
        const std::vector<std::uint32_t> expected = scaled(after);

        // Within the rectangle the screen loop finds.
        WindowFills fills;
        ChangedFills(before.data(), Framebuffer{c.width, c.height, pitch, after.data()},
                     ChangedRect(before.data(), after.data(), c.width, c.height, pitch), c.rows,
                     fit, fills);
        window.Draw(fills);
        EXPECT_EQ(window.pixels, expected) << c.width << "x" << c.height << " at " << c.factor;
        std::size_t points = 0, rects = 0;
        for (int k = 0; k < 16; ++k) {
            points += fills.Points(k).size();
            rects += fills.rects[static_cast<std::size_t>(k)].size();
        }
        EXPECT_EQ(points > 0, c.points);
        EXPECT_EQ(rects > 0, c.rects);

        // Nothing changed since: nothing to send.
        ChangedFills(after.data(), Framebuffer{c.width, c.height, pitch, after.data()},
                     PixelRect{0, 0, c.width - 1, c.height - 1}, c.rows, fit, fills);
        EXPECT_TRUE(fills.Empty());
    }
}

}  // namespace
