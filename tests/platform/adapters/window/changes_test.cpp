// Unit tests of the window's one walk over a frame (changes.h) and of the choice of the way it
// presents frames (present_choice.h).
#include "platform/adapters/window/changes.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/adapters/window/present_choice.h"

namespace {

// Rows wider than a word, not a multiple of it, inside padded rows and a rectangle that starts
// off the left edge: every pixel that changed is visited once, in order, with its new value,
// and the rectangle ends up equal to the new frame.
TEST(ForEachChange, VisitsEachChangedPixelInOrderAndCatchesUp) {
    constexpr int pitch = 83, h = 4;
    const PixelRect within{3, 1, 77, 3};
    std::vector<std::uint8_t> shown(pitch * h), now(pitch * h);
    std::uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i] = static_cast<std::uint8_t>((next() >> 16) % 3 == 0 ? (next() >> 16) % 16 : 0);
        now[i] =
            (next() >> 16) % 4 == 0 ? static_cast<std::uint8_t>((next() >> 16) % 16) : shown[i];
    }
    now[2 * pitch + 76] = static_cast<std::uint8_t>(shown[2 * pitch + 76] ^ 1);  // in the tail
    now[3 * pitch + 3] = static_cast<std::uint8_t>(shown[3 * pitch + 3] ^ 2);    // the first
    std::vector<std::tuple<int, int, int>> expected;
    for (int y = within.top; y <= within.bottom; ++y)
        for (int x = within.left; x <= within.right; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * pitch + x;
            if (shown[at] != now[at]) expected.emplace_back(x, y, now[at]);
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

// Asked for by name, only that way; automatic, the GPU only where it can be one, the CPU next,
// any renderer last (a display whose surface the CPU path cannot use).
TEST(PresentersToTry, ByTheSettingAndWhatTheDisplayOffers) {
    using K = PresenterKind;
    struct Case {
        PresentWay asked;
        bool x11, direct;
        std::vector<K> ways;
    } const cases[] = {
        {PresentWay::Auto, true, true, {K::Gpu, K::X11Fills, K::SurfaceTiles, K::AnyRenderer}},
        {PresentWay::Auto, true, false, {K::X11Fills, K::SurfaceTiles, K::AnyRenderer}},
        {PresentWay::Auto, false, false, {K::Gpu, K::SurfaceTiles, K::AnyRenderer}},
        {PresentWay::Gpu, true, false, {K::AnyRenderer}},
        {PresentWay::Gpu, false, true, {K::AnyRenderer}},
        {PresentWay::Cpu, true, true, {K::X11Fills, K::SurfaceTiles}},
        {PresentWay::Cpu, false, true, {K::SurfaceTiles}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresentersToTry(c.asked, c.x11, c.direct), c.ways)
            << static_cast<int>(c.asked) << " x11 " << c.x11 << " direct " << c.direct;
    EXPECT_TRUE(UsesRenderer(K::Gpu) && UsesRenderer(K::AnyRenderer));
    EXPECT_FALSE(UsesRenderer(K::X11Fills) || UsesRenderer(K::SurfaceTiles));
}

}  // namespace
