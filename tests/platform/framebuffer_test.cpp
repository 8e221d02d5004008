// Unit tests of what the window's CPU path draws with: the rectangle and the pixels that changed
// between two frames, the whole-factor scaler at several factors and pitches, and the picture rows
// of an EGA screen's changed rows.
#include "platform/framebuffer.h"

#include <gtest/gtest.h>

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

// Rows wider than a word and than 64 pixels, not a multiple of either, inside padded rows and a
// rectangle that starts off the left edge: every pixel whose colour changed is visited once, in
// order, high bits alone are no change, and the rectangle ends up equal to the new frame.
TEST(ForEachChange, VisitsEachChangedColourInOrderAndCatchesUp) {
    constexpr int pitch = 83, h = 4;
    const PixelRect within{3, 1, 77, 3};
    std::vector<std::uint8_t> shown(pitch * h), now(pitch * h);
    std::uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i] = static_cast<std::uint8_t>((next() >> 16) % 3 == 0 ? (next() >> 16) : 0);
        now[i] = (next() >> 16) % 4 == 0 ? static_cast<std::uint8_t>(next() >> 16) : shown[i];
    }
    now[1 * pitch + 10] = static_cast<std::uint8_t>((shown[1 * pitch + 10] & 0x0F) | 0x30);
    std::vector<std::tuple<int, int, int>> expected;
    for (int y = within.top; y <= within.bottom; ++y)
        for (int x = within.left; x <= within.right; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * pitch + x;
            if ((shown[at] & 0x0F) != (now[at] & 0x0F)) expected.emplace_back(x, y, now[at] & 0x0F);
        }
    ASSERT_GT(expected.size(), 20u);
    const std::vector<std::uint8_t> before = shown;
    std::vector<std::tuple<int, int, int>> visited;
    ForEachChange(shown.data(), now.data(), pitch, within,
                  [&](int x, int y, int colour) { visited.emplace_back(x, y, colour); });
    EXPECT_EQ(visited, expected);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < pitch; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * pitch + x;
            const bool inside =
                y >= within.top && y <= within.bottom && x >= within.left && x <= within.right;
            ASSERT_EQ(shown[at], inside ? now[at] : before[at]) << x << "," << y;
        }
}

// Tiles of 4x4 within a 12x8 screen: the dirty ones, each row of tiles' run merged, clipped to
// the rectangle asked about.
TEST(ChangedTiles, DirtyTilesMergedAlongEachRowOfTiles) {
    using Rect = std::tuple<int, int, int, int>;
    struct Case {
        std::vector<std::pair<int, int>> changed;
        PixelRect within;
        std::vector<Rect> tiles;
    } const cases[] = {
        {{}, {0, 0, 11, 7}, {}},
        {{{5, 1}}, {0, 0, 11, 7}, {{4, 0, 7, 3}}},
        {{{1, 1}, {6, 2}}, {0, 0, 11, 7}, {{0, 0, 7, 3}}},  // two tiles side by side: one
        {{{1, 1}, {10, 2}}, {0, 0, 11, 7}, {{0, 0, 3, 3}, {8, 0, 11, 3}}},
        {{{1, 1}, {1, 6}}, {0, 0, 11, 7}, {{0, 0, 3, 3}, {0, 4, 3, 7}}},
        // Clipped: tiles start at the rectangle's corner and end at its edges.
        {{{3, 2}, {9, 5}}, {3, 2, 9, 5}, {{3, 2, 9, 5}}},
        {{{3, 2}, {11, 5}}, {3, 2, 11, 5}, {{3, 2, 6, 5}, {11, 2, 11, 5}}},
    };
    constexpr int pitch = 13;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> a(pitch * 8, 0), b(pitch * 8, 0);
        for (auto [x, y] : c.changed) b[static_cast<std::size_t>(y) * pitch + x] = 2;
        std::vector<PixelRect> out;
        ChangedTiles(a.data(), b.data(), pitch, c.within, 4, out);
        std::vector<Rect> got;
        for (const PixelRect& r : out) got.emplace_back(r.left, r.top, r.right, r.bottom);
        EXPECT_EQ(got, c.tiles) << c.changed.size() << " changed";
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

TEST(ScaleChangesToPixels, WritesOnlyTheBlocksOfPixelsThatDiffer) {
    std::uint8_t before[4 * 2] = {1, 1, 1, 1, 2, 2, 2, 2};
    std::uint8_t now[4 * 2] = {1, 5, 1, 1, 2, 2, 2, 6};
    const Framebuffer screen{4, 2, 4, now};
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = 0x100u + static_cast<std::uint32_t>(i);
    constexpr int factor = 2, pitch = 10;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * 4, 0xDEAD);
    ScaleChangesToPixels(screen, before, 2, factor, {0, 0, 3, 1}, colours, out.data(), pitch * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < pitch; ++x) {
            const int sx = x / factor, sy = y / factor;
            const bool changed = x < 8 && before[sy * 4 + sx] != now[sy * 4 + sx];
            EXPECT_EQ(out[static_cast<std::size_t>(y) * pitch + x],
                      changed ? colours[now[sy * 4 + sx]] : 0xDEAD)
                << x << "," << y;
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
