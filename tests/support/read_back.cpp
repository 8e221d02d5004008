// Screenshots of the picture read back as palette indices, and the frame they show (read_back.h).
#include "support/read_back.h"

#include <algorithm>

#include "support/reference_frame.h"

// Turns screenshot pixels back into palette indices and finds the reference frame they equal.
// ScaleBack undoes the scaling and the black border, and FindFrame compares its indices with
// rendered reference frames, so both must be given the same row count. CutOutColour works on its
// own: it crops an image in place, changing size and pixels together, so the result still fits
// ScaleBack's parameters.
std::uint32_t Rgb24(Rgb c) {
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

bool ScaleBack(int width, int height, const std::vector<std::uint32_t>& rgb,
               std::vector<std::uint8_t>& indices, std::string& why, int rows, int tolerance) {
    // The channels are subtracted as signed ints because an unsigned difference would wrap below
    // zero. With tolerance 8, channels 0xAA and 0xA5 differ by 5 and match.
    auto near = [tolerance](std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16}) {
            const int d =
                static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance) return false;
        }
        return true;
    };
    // Integer division makes the factor 0 for anything under 640x480. A 1300x1000 image gives
    // factor 2, left 10 and top 20.
    const int factor = std::min(width / 640, height / 480);
    if (factor < 1) {
        why = "window smaller than 640x480";
        return false;
    }
    const int left = (width - 640 * factor) / 2, top = (height - 480 * factor) / 2;
    // -1 marks a screen pixel not met yet, which is why the slots are ints and not bytes.
    std::vector<int> seen(static_cast<std::size_t>(640) * rows, -1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = rgb[static_cast<std::size_t>(y) * width + x];
            const bool inside =
                x >= left && x < left + 640 * factor && y >= top && y < top + 480 * factor;
            if (!inside) {
                // The border is compared exactly; the tolerance does not apply to it.
                if (c != 0) {
                    why = "the border is not black";
                    return false;
                }
                continue;
            }
            const int sx = (x - left) / factor, sy = SourceRow((y - top) / factor, rows, 480);
            int index = -1;
            // The loop runs on after a match, so if the tolerance lets several entries fit, the
            // highest index wins.
            for (int i = 0; i < 16; ++i)
                if (near(Rgb24(kDefaultPalette[i]), c)) index = i;
            if (index < 0) {
                why = "a colour outside the palette";
                return false;
            }
            int& slot = seen[static_cast<std::size_t>(sy) * 640 + sx];
            // At factor 2 at least four image pixels land on one slot, and more when `rows` is
            // below 480 and picture rows share a screen row; all must agree.
            if (slot >= 0 && slot != index) {
                why = "the pixels showing one screen pixel differ";
                return false;
            }
            slot = index;
        }
    indices.assign(seen.begin(), seen.end());
    if (std::find(seen.begin(), seen.end(), -1) != seen.end()) {
        why = "a screen pixel is not shown";
        return false;
    }
    return true;
}

long FindFrame(const std::vector<std::uint8_t>& indices, long upTo, int rows) {
    // Counting up returns the lowest matching frame. Each step renders a whole frame, so the cost
    // grows with `upTo`.
    for (long k = 0; k <= upTo; ++k)
        if (ReferenceFrame(static_cast<std::uint64_t>(k), 640, rows) == indices) return k;
    return -1;
}

bool CutOutColour(int& width, int& height, std::vector<std::uint32_t>& rgb, std::uint32_t colour,
                  int* leftOut, int* topOut) {
    // The seed: the middle of the longest run of the colour on any row.
    int bestRun = 0, seedX = -1, seedY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0, run = 0; x < width; ++x) {
            // A run of 5 ending at x = 9 puts the seed at 7. The strict comparison keeps the first
            // of equally long runs.
            run = rgb[static_cast<std::size_t>(y) * width + x] == colour ? run + 1 : 0;
            if (run > bestRun) {
                bestRun = run;
                seedX = x - run / 2;
                seedY = y;
            }
        }
    if (seedX < 0) return false;
    // Its 4-connected region of that colour, and the region's bounding box.
    std::vector<bool> seen(rgb.size(), false);
    std::vector<std::pair<int, int>> todo{{seedX, seedY}};
    int left = seedX, right = seedX, top = seedY, bottom = seedY;
    while (!todo.empty()) {
        // A copy, since pop_back destroys the element. Neighbours are pushed unchecked, so the
        // bounds test has to come before the index is computed.
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        if (seen[i] || rgb[i] != colour) continue;
        seen[i] = true;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    std::vector<std::uint32_t> cut;
    // The row offsets need the old width, so the cut is made before width and height are
    // overwritten.
    for (int y = top; y <= bottom; ++y)
        cut.insert(cut.end(), rgb.begin() + static_cast<long>(y) * width + left,
                   rgb.begin() + static_cast<long>(y) * width + right + 1);
    width = right - left + 1;
    height = bottom - top + 1;
    rgb = std::move(cut);
    if (leftOut != nullptr) *leftOut = left;
    if (topOut != nullptr) *topOut = top;
    return true;
}
