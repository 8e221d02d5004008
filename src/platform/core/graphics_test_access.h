// The graphics service as tests and benchmarks drive it (never the demo): start it from given
// settings, look at the screen, count frames, reset it. Not the service itself (graphics.h).
#pragma once

#include <cstdint>

#include "framebuffer.h"
#include "run_settings.h"

// StartGraphics without reading the environment.
void StartGraphicsWith(const RunSettings& settings);

// The screen as last drawn; empty while graphics is off.
const Framebuffer& CurrentScreen();

// ClearDevice calls since the last successful InitGraph: the frame being drawn is this minus 1.
std::uint64_t FramesBegun();

// Graphics off, status grOk, settings back to defaults, without any exit.
void ResetGraphicsForTest();
