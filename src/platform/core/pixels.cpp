// What is made of the screen's pixels (pixels.h): palette expansion and scaling, and the
// rectangle that changed between two frames.
#include "pixels.h"

#include <algorithm>
#include <cstring>

void ExpandToArgb(const Framebuffer& screen, int rows, std::uint32_t* dst, int dstPitch) {
    std::uint32_t argb[16];
    for (int i = 0; i < 16; ++i)
        argb[i] = 0xFF000000u | (std::uint32_t{kDefaultPalette[i].r} << 16) |
                  (std::uint32_t{kDefaultPalette[i].g} << 8) | kDefaultPalette[i].b;
    auto* out = reinterpret_cast<std::uint8_t*>(dst);
    for (int t = 0; t < rows; ++t) {
        const std::uint8_t* src =
            screen.pixels +
            static_cast<std::size_t>(SourceRow(t, screen.height, rows)) * screen.pitch;
        auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(t) * dstPitch);
        for (int x = 0; x < screen.width; ++x) row[x] = argb[src[x] & 0x0F];
    }
}

namespace {

// Eight pixels at once, for comparing rows a word at a time.
std::uint64_t EightPixels(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Where two rows differ within columns from..to: the first and last column that do, or false
// when none does. Eight pixels at a time from each end, then one at a time.
bool ChangedSpan(const std::uint8_t* before, const std::uint8_t* now, int from, int to, int& first,
                 int& last) {
    first = from;
    last = to;
    while (first + 8 <= last + 1 && EightPixels(before + first) == EightPixels(now + first))
        first += 8;
    while (first <= last && before[first] == now[first]) ++first;
    if (first > last) return false;
    while (last - 7 >= first && EightPixels(before + last - 7) == EightPixels(now + last - 7))
        last -= 8;
    while (before[last] == now[last]) --last;
    return true;
}

}  // namespace

// Row by row; once a row has changed, only what lies outside the columns found so far can widen
// them, and those parts are looked at with memcmp first.
PixelRect ChangedRect(const std::uint8_t* before, const std::uint8_t* now, int width, int height,
                      int pitch) {
    PixelRect r{width, height, -1, -1};
    const auto w = static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* a = before + static_cast<std::size_t>(y) * pitch;
        const std::uint8_t* b = now + static_cast<std::size_t>(y) * pitch;
        if (std::memcmp(a, b, w) == 0) continue;
        int l = 0, x = 0;
        if (r.right < 0) {
            ChangedSpan(a, b, 0, width - 1, r.left, r.right);
            r.top = y;
        } else {
            if (r.left > 0 && std::memcmp(a, b, static_cast<std::size_t>(r.left)) != 0 &&
                ChangedSpan(a, b, 0, r.left - 1, l, x))
                r.left = l;
            const int after = r.right + 1;
            if (after < width &&
                std::memcmp(a + after, b + after, static_cast<std::size_t>(width - after)) != 0 &&
                ChangedSpan(a, b, after, width - 1, l, x))
                r.right = x;
        }
        r.bottom = y;
    }
    if (r.right < 0) return PixelRect{};
    return r;
}

void ScaleToPixels(const Framebuffer& screen, int rows, int factor, const PixelRect& part,
                   const std::uint32_t colours[16], std::uint32_t* dst, int dstPitch) {
    const std::size_t bytes = static_cast<std::size_t>(part.right - part.left + 1) * factor * 4;
    for (int t = part.top; t <= part.bottom; ++t) {
        const std::uint8_t* src =
            screen.pixels +
            static_cast<std::size_t>(SourceRow(t, screen.height, rows)) * screen.pitch;
        std::uint8_t* row = reinterpret_cast<std::uint8_t*>(dst) +
                            static_cast<std::size_t>(t) * factor * dstPitch +
                            static_cast<std::size_t>(part.left) * factor * 4;
        auto* p = reinterpret_cast<std::uint32_t*>(row);
        for (int x = part.left; x <= part.right; ++x) {
            const std::uint32_t c = colours[src[x] & 0x0F];
            for (int k = 0; k < factor; ++k) *p++ = c;
        }
        // The other rows of the block are copies of the first.
        for (int k = 1; k < factor; ++k)
            std::memcpy(row + static_cast<std::size_t>(k) * dstPitch, row, bytes);
    }
}

PixelRect PictureRowsOf(const PixelRect& screenRect, int srcRows, int rows) {
    if (screenRect.Empty()) return screenRect;
    PixelRect r = screenRect;
    // The first picture row showing screen row `top`, and the last showing `bottom`.
    r.top =
        static_cast<int>((static_cast<long long>(screenRect.top) * rows + srcRows - 1) / srcRows);
    r.bottom =
        static_cast<int>((static_cast<long long>(screenRect.bottom + 1) * rows - 1) / srcRows);
    return r;
}

void ShrinkToPixels(const Framebuffer& screen, int rows, int fitW, int fitH,
                    const std::uint32_t colours[16], std::uint32_t* dst, int pitch) {
    for (int y = 0; y < fitH; ++y) {
        const int t = static_cast<int>(static_cast<long long>(y) * rows / fitH);
        const std::uint8_t* src =
            screen.pixels +
            static_cast<std::size_t>(SourceRow(t, screen.height, rows)) * screen.pitch;
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(dst) +
                                                     static_cast<std::size_t>(y) * pitch);
        for (int x = 0; x < fitW; ++x)
            row[x] = colours[src[static_cast<long long>(x) * screen.width / fitW] & 0x0F];
    }
}

void ShrinkKeepingDots(const Framebuffer& screen, int rows, int fitW, int fitH,
                       const std::uint32_t colours[16], std::uint32_t* dst) {
    for (int y = 0; y < fitH; ++y) {
        const int t0 = y * rows / fitH, t1 = std::max(t0 + 1, (y + 1) * rows / fitH);
        for (int x = 0; x < fitW; ++x) {
            const int x0 = x * screen.width / fitW;
            const int x1 = std::max(x0 + 1, (x + 1) * screen.width / fitW);
            std::uint8_t top = 0;
            for (int t = t0; t < t1; ++t) {
                const std::uint8_t* row =
                    screen.pixels +
                    static_cast<std::size_t>(SourceRow(t, screen.height, rows)) * screen.pitch;
                for (int sx = x0; sx < x1; ++sx) top = std::max<std::uint8_t>(top, row[sx] & 0x0F);
            }
            dst[static_cast<std::size_t>(y) * fitW + x] = colours[top];
        }
    }
}

void CopyRows(const Framebuffer& screen, std::uint8_t* dst) {
    for (int y = 0; y < screen.height; ++y)
        std::memcpy(dst + static_cast<std::size_t>(y) * screen.width,
                    screen.pixels + static_cast<std::size_t>(y) * screen.pitch,
                    static_cast<std::size_t>(screen.width));
}
