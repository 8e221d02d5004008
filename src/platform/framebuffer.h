// The screen as the graphics service keeps it: one byte per pixel holding a palette index,
// rows `pitch` bytes apart, the 16-colour EGA/VGA default palette, and its expansion into
// 32-bit colour. Shared by the graphics service, its adapters, sinks and the PNG writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
};

inline constexpr Rgb kDefaultPalette[16] = {
    {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},    // black blue green cyan
    {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},  // red magenta brown grey
    {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

// A view of screen memory; whoever sizes it owns the bytes (the graphics service keeps them in
// static storage, so the per-pixel path knows they cannot alias any program variable).
struct Framebuffer {
    int width = 0, height = 0, pitch = 0;
    std::uint8_t* pixels = nullptr;  // pitch * height bytes

    std::size_t Size() const {
        return static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    }
    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * pitch + x]; }
    std::vector<std::uint8_t> Copy() const {
        return pixels == nullptr ? std::vector<std::uint8_t>{}
                                 : std::vector<std::uint8_t>(pixels, pixels + Size());
    }
};

// Expands `screen` through the default palette into 0xFFRRGGBB pixels: `rows` rows of
// screen.width pixels, `dstPitch` bytes apart. Picture row t shows screen row
// SourceRow(t, screen.height, rows), so a 350-row EGA screen fills 480 rows with nearest rows.
void ExpandToArgb(const Framebuffer& screen, int rows, std::uint32_t* dst, int dstPitch);

// The screen row (of srcRows) that picture row t (of rows) shows: floor(t * srcRows / rows).
inline int SourceRow(int t, int srcRows, int rows) {
    return static_cast<int>(static_cast<long long>(t) * srcRows / rows);
}
