// An independent model of what frame k must look like, straight from the closed form of the globe
// (phase by frame parity, tilt by frame number), for pixel-for-pixel comparisons.
#pragma once

#include <cstdint>
#include <vector>

// Palette indices of frame `frame` on a width x height screen, row after row.
std::vector<std::uint8_t> ReferenceFrame(std::uint64_t frame, int width, int height);
