// Reads an animated GIF back with giflib and composes its frames as a viewer does (each frame
// drawn over the last, transparent pixels left as they were), for the recording tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Animation {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    bool loopsForever = false;
    std::vector<int> delays;  // hundredths of a second, per frame
    // Composed, as indices of the default palette: each pixel's colour in its frame's table (its
    // own, else the file's), 255 for a colour the default palette does not have.
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint8_t> paletteRgb;  // the global colour map, three bytes each
};

Animation ReadAnimation(const std::string& path);
