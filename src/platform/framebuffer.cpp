// Palette expansion of the indexed screen, once per frame shown.
#include "framebuffer.h"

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
