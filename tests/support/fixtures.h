// Shared set-ups of the unit tests: a headless screen opened through the real service, the
// globe tables filled with one point, the generator back at its start. The adapter table the
// unit tests link is support/test_app.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/settings.h"

// What the "fake" adapter of the test table reports when it opens, and the top-left pixel of
// each frame it was given to show, in order.
extern int fakeScreenWidth, fakeScreenHeight;
extern std::vector<int> fakeFramesShown;

// The screen as last drawn (CurrentScreen): one pixel, and every byte of it (empty while
// graphics is off).
std::uint8_t ScreenPixel(int x, int y);
std::vector<std::uint8_t> ScreenBytes();

// Console and graphics reset, then InitGraph on the headless adapter with these settings;
// fails the test unless graphics starts.
void OpenHeadless(RunSettings settings = {});
void OpenHeadless(int width, int height);
