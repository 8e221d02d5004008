// What changed between the frame a screen shows and the next one: the screen loop's change (a
// rectangle against the frame shown, and each row's changed columns where the graphics service
// said what it wrote), and the one walk over it, pixel by pixel, that the window's CPU path draws
// from (the X11 fills and the SDL surface's tiles alike).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/core/framebuffer.h"

static_assert(std::endian::native == std::endian::little, "pixels are read eight to a word");

// Columns of a screen row, both included; empty when right < left (as made), so that taking in
// columns widens it from nothing.
struct RowSpan {
    int left = 1 << 30, right = -1;
    bool Empty() const { return right < left; }
    void Cover(const RowSpan& other) {
        left = other.left < left ? other.left : left;
        right = other.right > right ? other.right : right;
    }
};

// What the graphics service wrote since it last handed the screen loop a frame: for each row of
// the screen, the columns its clear wrote and those drawn since (each row's outermost). `all`: it
// does not know (it cleared the whole screen), any pixel may have changed.
struct ScreenWrites {
    std::span<const RowSpan> cleared, drawn;
    bool all = true;
};

// What an adapter is given to draw: every pixel that differs from `shown` (the frame on the
// screen, rows as far apart as the screen's) lies within `rect`, the smallest that holds them,
// and, where `rows` is not empty, within its row's span there (one a screen row; the first and
// last pixel of the row that differ). No `shown`: nothing of ours is on the screen (the first
// frame, after a resize or an expose), and `rect` is all of it.
struct FrameChange {
    const std::uint8_t* shown = nullptr;
    PixelRect rect;
    std::span<const RowSpan> rows;
    bool Whole() const { return shown == nullptr; }
    // The columns of row y (within rect) to look at for changes.
    RowSpan Columns(int y) const {
        return rows.empty() ? RowSpan{rect.left, rect.right} : rows[static_cast<std::size_t>(y)];
    }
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
