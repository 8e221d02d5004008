// Unit tests of the window's one walk over a frame (changes.h).
#include "platform/core/changes.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Rows wider than a word, not a multiple of it, inside padded rows and a rectangle that starts
// off the left edge: every pixel that changed is visited once, in order, with its new value.
TEST(ForEachChange, VisitsEachChangedPixelInOrder) {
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
    std::vector<std::tuple<int, int, int>> visited;
    ForEachChange(shown.data(), now.data(), pitch, within,
                  [&](int x, int y, int colour) { visited.emplace_back(x, y, colour); });
    EXPECT_EQ(visited, expected);
}

}  // namespace
