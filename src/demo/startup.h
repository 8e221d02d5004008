// Graphics start-up and the failure report, and the globe centre on the running screen.
// Called by the driver once each, InitGraphics first, before the first frame.
#pragma once

#include <cstdint>

extern std::int16_t DisplayDriver;
extern std::int16_t DisplayMode;
extern std::int16_t GraphStatus;
extern std::int16_t CenterX;
extern std::int16_t CenterY;

// Starts graphics by autodetection. On failure writes "Grafikus hiba: <message>" and
// "program kilép" on the text screen and ends the process with status 0.
void InitGraphics();

// CenterX := GetMaxX div 2, CenterY := GetMaxY div 2.
void ComputeCenter();
