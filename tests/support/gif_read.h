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
    std::vector<int> delays;                        // hundredths of a second, per frame
    std::vector<std::vector<std::uint8_t>> frames;  // composed, as palette indices
    std::vector<std::uint8_t> paletteRgb;           // the global colour map, three bytes each
};

Animation ReadAnimation(const std::string& path);
