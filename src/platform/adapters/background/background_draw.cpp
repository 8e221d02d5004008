// The background's drawing (background_draw.h).
#include "platform/adapters/background/background_draw.h"

#include <algorithm>

#include "platform/core/pixels.h"

namespace {

// The palette as wl_shm's XRGB8888 (little-endian 0xXXRRGGBB).
struct Colours {
    std::uint32_t c[16];
    Colours() {
        for (int i = 0; i < 16; ++i)
            c[i] = 0xFF000000u | std::uint32_t{kDefaultPalette[i].r} << 16 |
                   std::uint32_t{kDefaultPalette[i].g} << 8 | kDefaultPalette[i].b;
    }
};
const Colours kColours;

}  // namespace

Area DamageOf(const PixelRect& changed, int screenHeight, int rows, const Fit& fit) {
    if (changed.Empty()) return {0, 0, 0, 0};
    if (fit.factor == 0) return {fit.x, fit.y, fit.w, fit.h};
    const PixelRect picture = PictureRowsOf(changed, screenHeight, rows);
    const int f = fit.factor;
    return {fit.x + changed.left * f, fit.y + picture.top * f,
            (changed.right - changed.left + 1) * f, (picture.bottom - picture.top + 1) * f};
}

void DrawChange(const Framebuffer& screen, int rows, const Fit& fit, const PixelRect& changed,
                bool whole, std::uint32_t* pixels, int width, int height) {
    if (whole) std::fill(pixels, pixels + static_cast<std::size_t>(width) * height, kColours.c[0]);
    std::uint32_t* at = pixels + static_cast<std::size_t>(fit.y) * width + fit.x;
    const int pitch = width * 4;
    if (fit.factor == 0) {
        ShrinkToPixels(screen, rows, fit.w, fit.h, kColours.c, at, pitch);
        return;
    }
    const PixelRect part = whole ? PixelRect{0, 0, screen.width - 1, rows - 1}
                                 : PictureRowsOf(changed, screen.height, rows);
    if (!part.Empty()) ScaleToPixels(screen, rows, fit.factor, part, kColours.c, at, pitch);
}
