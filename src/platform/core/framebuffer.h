// The screen as the graphics service keeps it: one byte per pixel holding a palette index,
// rows `pitch` bytes apart, the 16-colour EGA/VGA default palette, a rectangle of its pixels.
// What most of the platform includes; what is done with the pixels is pixels.h.
#pragma once

#include <cstddef>
#include <cstdint>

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
};

// A rectangle of pixels, edges included; empty when right < left.
struct PixelRect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

// The screen row (of srcRows) that picture row t (of rows) shows: floor(t * srcRows / rows).
inline int SourceRow(int t, int srcRows, int rows) {
    return static_cast<int>(static_cast<long long>(t) * srcRows / rows);
}
