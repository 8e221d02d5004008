// The frame renderer: every point of both tables as one pixel in its ring's colour.
// Called by the driver once per frame, after ClearDevice.
#pragma once

#include <cstdint>

// Palette index of the ring being drawn; 1..5 while frames run.
extern std::uint8_t RingColor;

void DrawGlobe();
// Plot point J (1..180) of ring I (1..10) at (CenterX + x, CenterY - y) in RingColor.
void PlotMeridianPoint(std::uint8_t J, std::uint8_t I);
void PlotParallelPoint(std::uint8_t J, std::uint8_t I);
