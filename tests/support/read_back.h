// Reading a screenshot of the picture back as palette indices and naming the frame it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/framebuffer.h"

std::uint32_t Rgb24(Rgb c);

// The picture in a width x height image of 0xRRGGBB pixels, read back as 640 x `rows` palette
// indices; false (with the reason) if it is not 640x480 square pixels at a whole factor,
// centred on black. Picture row t shows screen row SourceRow(t, rows, 480) (the nearest rows
// of a 350-row EGA screen). A colour is the palette's when each channel is within `tolerance`
// of it (a 16-bit screen keeps 5 or 6 bits of each).
bool ScaleBack(int width, int height, const std::vector<std::uint32_t>& rgb,
               std::vector<std::uint8_t>& indices, std::string& why, int rows = 480,
               int tolerance = 0);

// The demo's frame number (up to `upTo`) that `indices` is, or -1.
long FindFrame(const std::vector<std::uint8_t>& indices, long upTo, int rows = 480);

// The bounding box of the largest area of exactly `colour` (the connected one that holds the
// longest run of it on a row), cut out of the image, and where it was; false if the colour is
// not there. For a window's picture inside another's screenshot (a nested compositor), apart
// from small things of that colour elsewhere (the pointer's outline).
bool CutOutColour(int& width, int& height, std::vector<std::uint32_t>& rgb, std::uint32_t colour,
                  int* left = nullptr, int* top = nullptr);
