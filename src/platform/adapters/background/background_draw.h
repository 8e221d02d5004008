// How the background draws a frame into an output's buffer (32-bit pixels, the output's size):
// the picture at the largest whole factor that fits, centred on black, and which of the
// output's pixels a change between two frames covers, so that only those are drawn and marked
// damaged.
#pragma once

#include <cstdint>

#include "platform/core/fit.h"
#include "platform/core/framebuffer.h"

// The output's pixels that show the screen pixels in `changed` (empty: none), for a screen of
// `screen.height` rows shown as `rows` square rows, placed by `fit`. A shrunk picture (factor
// 0) is redrawn whole: its fit rectangle.
Area DamageOf(const PixelRect& changed, int screenHeight, int rows, const Fit& fit);

// Draws what `changed` covers into `pixels` (rows `width` pixels apart), or everything, the
// black around the picture too, when `whole`.
void DrawChange(const Framebuffer& screen, int rows, const Fit& fit, const PixelRect& changed,
                bool whole, std::uint32_t* pixels, int width, int height);
