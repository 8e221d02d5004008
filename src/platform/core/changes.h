// What changed between the frame a window shows and the next one, pixel by pixel: the CPU path's
// one walk over the frame, for the X11 fills and the SDL surface's tiles alike.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/core/framebuffer.h"

static_assert(std::endian::native == std::endian::little, "pixels are read eight to a word");

// Every pixel within `within` whose byte in `now` differs from `shown` (images of the same
// pitch), row by row, left to right: visit(x, y, pixel). `shown` is brought up to date as it
// goes, so afterwards it equals `now` there. Rows that did not change are passed over with one
// memcmp, the rest eight pixels at a time.
template <class Visit>
void ForEachChange(std::uint8_t* shown, const std::uint8_t* now, int pitch, const PixelRect& within,
                   Visit&& visit) {
    if (within.Empty()) return;
    const auto width = static_cast<std::size_t>(within.right - within.left + 1);
    for (int y = within.top; y <= within.bottom; ++y) {
        std::uint8_t* was = shown + static_cast<std::size_t>(y) * pitch;
        const std::uint8_t* is = now + static_cast<std::size_t>(y) * pitch;
        if (std::memcmp(was + within.left, is + within.left, width) == 0) continue;
        int x = within.left;
        for (; x + 8 <= within.right + 1; x += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, was + x, 8);
            std::memcpy(&b, is + x, 8);
            if (a == b) continue;
            for (std::uint64_t d = a ^ b; d != 0;) {
                const int i = std::countr_zero(d) / 8;  // the first pixel that differs
                visit(x + i, y, is[x + i]);
                d &= ~(std::uint64_t{0xFF} << (8 * i));
            }
            std::memcpy(was + x, is + x, 8);
        }
        for (; x <= within.right; ++x) {
            if (was[x] == is[x]) continue;
            visit(x, y, is[x]);
            was[x] = is[x];
        }
    }
}
