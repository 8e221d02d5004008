// Unit tests of what the adapters draw with: the rectangle that changed between two frames, the
// whole-factor scaler at several factors and pitches, and the picture rows of an EGA screen's
// changed rows.
#include "platform/core/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

TEST(ChangedRect, HoldsEveryPixelThatDiffers) {
    struct Case {
        std::vector<std::pair<int, int>> changed;  // (x, y) pixels set in the second frame
        PixelRect rect;
    } const cases[] = {
        {{}, PixelRect{}},
        {{{3, 2}}, {3, 2, 3, 2}},
        {{{0, 0}, {7, 4}}, {0, 0, 7, 4}},
        {{{6, 1}, {2, 3}}, {2, 1, 6, 3}},
        {{{5, 0}, {1, 0}}, {1, 0, 5, 0}},
        // Later rows widen it on either side, or only lengthen it.
        {{{4, 0}, {1, 2}, {6, 3}, {4, 4}}, {1, 0, 6, 4}},
        {{{3, 1}, {3, 2}, {0, 4}}, {0, 1, 3, 4}},
    };
    constexpr int w = 8, h = 5, pitch = 11;  // rows padded: bytes past the width never count
    for (const Case& c : cases) {
        std::vector<std::uint8_t> a(pitch * h, 0), b(pitch * h, 0);
        for (int y = 0; y < h; ++y) b[static_cast<std::size_t>(y) * pitch + 9] = 7;
        for (auto [x, y] : c.changed) b[static_cast<std::size_t>(y) * pitch + x] = 3;
        const PixelRect r = ChangedRect(a.data(), b.data(), w, h, pitch);
        EXPECT_EQ(r.Empty(), c.rect.Empty());
        if (!c.rect.Empty()) {
            EXPECT_EQ((std::tuple{r.left, r.top, r.right, r.bottom}),
                      (std::tuple{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}));
        }
    }
}

// Rows wider than the words it compares, against the plain definition.
TEST(ChangedRect, IsTheBoundsOfEveryDifferenceOnWideRows) {
    constexpr int w = 77, h = 12, pitch = 80;
    std::uint32_t seed = 11;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> a(pitch * h), b(pitch * h);
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = b[i] = static_cast<std::uint8_t>(next() % 3);
        const int changes = static_cast<int>(next() % 5);
        for (int k = 0; k < changes; ++k) {
            const int x = static_cast<int>(next() % w), y = static_cast<int>(next() % h);
            b[static_cast<std::size_t>(y) * pitch + x] ^= 4;
        }
        for (int k = 0; k < 2; ++k) {
            const int y = static_cast<int>(next() % h);  // past the width: never counts
            b[static_cast<std::size_t>(y) * pitch + w + k] ^= 8;
        }
        const PixelRect r = ChangedRect(a.data(), b.data(), w, h, pitch);
        // Two changes of the same pixel cancel out: the plain definition, pixel by pixel.
        PixelRect plain{w, h, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (a[static_cast<std::size_t>(y) * pitch + x] !=
                    b[static_cast<std::size_t>(y) * pitch + x])
                    plain = {std::min(plain.left, x), std::min(plain.top, y),
                             std::max(plain.right, x), std::max(plain.bottom, y)};
        ASSERT_EQ(r.Empty(), plain.right < 0) << round;
        if (plain.right >= 0) {
            ASSERT_EQ((std::tuple{r.left, r.top, r.right, r.bottom}),
                      (std::tuple{plain.left, plain.top, plain.right, plain.bottom}))
                << round;
        }
    }
}

TEST(ScaleToPixels, EachPixelBecomesAFactorBlockAndNothingOutsideThePartIsTouched) {
    std::uint8_t pixels[4 * 3] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const Framebuffer screen{4, 3, 4, pixels};
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = 0x100u + static_cast<std::uint32_t>(i);
    struct Case {
        int factor, pitchPixels;
        PixelRect part;
    } const cases[] = {
        {1, 4, {0, 0, 3, 2}}, {2, 8, {0, 0, 3, 2}},  {3, 15, {0, 0, 3, 2}},
        {2, 9, {1, 1, 2, 2}}, {4, 16, {3, 0, 3, 0}},
    };
    for (const Case& c : cases) {
        const int rowsOut = 3 * c.factor;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(c.pitchPixels) * rowsOut, 0xDEAD);
        ScaleToPixels(screen, 3, c.factor, c.part, colours, out.data(), c.pitchPixels * 4);
        for (int y = 0; y < rowsOut; ++y)
            for (int x = 0; x < c.pitchPixels; ++x) {
                const int sx = x / c.factor, sy = y / c.factor;
                const bool inside = x < 4 * c.factor && sx >= c.part.left && sx <= c.part.right &&
                                    sy >= c.part.top && sy <= c.part.bottom;
                const std::uint32_t expected = inside ? colours[pixels[sy * 4 + sx]] : 0xDEAD;
                ASSERT_EQ(out[static_cast<std::size_t>(y) * c.pitchPixels + x], expected)
                    << "factor " << c.factor << " at " << x << "," << y;
            }
    }
}

TEST(PictureRowsOf, CoversEveryPictureRowShowingTheChangedScreenRows) {
    for (int top = 0; top < 350; top += 7)
        for (int bottom : {top, top + 1, top + 30, 349}) {
            if (bottom >= 350) continue;
            const PixelRect rows = PictureRowsOf({0, top, 9, bottom}, 350, 480);
            for (int t = 0; t < 480; ++t) {
                const int r = SourceRow(t, 350, 480);
                EXPECT_EQ(r >= top && r <= bottom, t >= rows.top && t <= rows.bottom)
                    << "rows " << top << ".." << bottom << ", picture row " << t;
            }
        }
    const PixelRect same = PictureRowsOf({2, 5, 9, 7}, 480, 480);
    EXPECT_EQ((std::tuple{same.left, same.top, same.right, same.bottom}), (std::tuple{2, 5, 9, 7}));
}

}  // namespace
