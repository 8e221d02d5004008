// The globe's tilt about the horizontal screen axis. Called by the driver once per frame, right
// after GenerateGlobe, with the frame angle.
#pragma once

#include <cstdint>

// Rewrites y of every point of both tables as its vertical offset at Angle degrees, taken
// unreduced; x is kept and z is left for the next GenerateGlobe to overwrite.
void TiltGlobe(std::uint16_t Angle);
