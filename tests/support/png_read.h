// Reads a palette PNG back as palette indices, for tests that check snapshots and terminal images
// pixel by pixel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct IndexedImage {
    bool ok = false;
    std::string error;
    int width = 0, height = 0, bitDepth = 0, colorType = 0;
    std::vector<std::uint8_t> pixels;      // palette indices, row after row
    std::vector<std::uint8_t> paletteRgb;  // three bytes per entry
    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

IndexedImage ReadPalettePng(const std::string& path);
// From bytes in memory, at any bit depth (the terminal's kitty images are 4-bit).
IndexedImage ReadPalettePngBytes(std::string_view bytes);
