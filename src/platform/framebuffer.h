// The screen as the graphics service keeps it: one byte per pixel holding a palette index,
// rows `pitch` bytes apart, and the 16-colour EGA/VGA default palette. Shared by the graphics
// service, its adapters and the PNG writer.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
};

inline constexpr Rgb kDefaultPalette[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},  // black blue green cyan
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},  // red magenta brown grey
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

struct Framebuffer {
    int width = 0, height = 0, pitch = 0;
    std::vector<std::uint8_t> pixels;

    void Resize(int w, int h) {
        width = w;
        height = h;
        pitch = w;
        pixels.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h), 0);
    }
    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * pitch + x]; }
};
