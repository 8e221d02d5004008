// What changed between the frame a screen shows and the next one: the screen loop's change
// (a rectangle against the frame shown), and the one walk over it, pixel by pixel, that the
// window's CPU path draws from (the X11 fills and the SDL surface's tiles alike).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/core/framebuffer.h"

static_assert(std::endian::native == std::endian::little, "pixels are read eight to a word");

// What an adapter is given to draw: every pixel that differs from `shown` (the frame on the
// screen, rows as far apart as the screen's) lies within `rect`. No `shown`: nothing of ours is
// on the screen (the first frame, after a resize or an expose), and `rect` is all of it.
struct FrameChange {
    const std::uint8_t* shown = nullptr;
    PixelRect rect;
    bool Whole() const { return shown == nullptr; }
};

// Every pixel of row y within columns left..right whose byte in `now` differs from `was` (the
// row's bytes in each), left to right: visit(x, y, pixel). Eight pixels at a time, in two
// passes over each stretch of 64 words: which words differ is written down without a branch
// (few do, and which is as good as random to the branch predictor, which missed once for each
// in a single pass), then each of those words' pixels are visited.
template <class Visit>
void ForEachChangeInRow(const std::uint8_t* was, const std::uint8_t* is, int y, int left, int right,
                        Visit&& visit) {
    constexpr int kStretch = 64;
    int x = left;
    while (x + 8 <= right + 1) {
        int differing[kStretch];
        int n = 0;
        for (int k = 0; k < kStretch && x + 8 <= right + 1; ++k, x += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, was + x, 8);
            std::memcpy(&b, is + x, 8);
            differing[n] = x;
            n += a != b;
        }
        for (int k = 0; k < n; ++k) {
            const int at = differing[k];
            std::uint64_t a, b;
            std::memcpy(&a, was + at, 8);
            std::memcpy(&b, is + at, 8);
            std::uint64_t d = a ^ b;
            do {
                const int i = std::countr_zero(d) / 8;  // the first pixel that differs
                visit(at + i, y, is[at + i]);
                d &= ~(std::uint64_t{0xFF} << (8 * i));
            } while (d != 0);
        }
    }
    for (; x <= right; ++x)
        if (was[x] != is[x]) visit(x, y, is[x]);
}

// Every pixel within `within` whose byte in `now` differs from `shown` (images of the same
// pitch), row by row, left to right: visit(x, y, pixel). Rows that did not change are passed
// over with one memcmp.
template <class Visit>
void ForEachChange(const std::uint8_t* shown, const std::uint8_t* now, int pitch,
                   const PixelRect& within, Visit&& visit) {
    if (within.Empty()) return;
    const auto width = static_cast<std::size_t>(within.right - within.left + 1);
    for (int y = within.top; y <= within.bottom; ++y) {
        const std::uint8_t* was = shown + static_cast<std::size_t>(y) * pitch;
        const std::uint8_t* is = now + static_cast<std::size_t>(y) * pitch;
        if (std::memcmp(was + within.left, is + within.left, width) == 0) continue;
        ForEachChangeInRow(was, is, y, within.left, within.right, visit);
    }
}
