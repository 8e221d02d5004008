// The canvas adapter, for the web binary's adapter table (src/apps/web.cpp): the screen
// shown on the page's canvas, paced at 60 frames a second by the clock, keys from the page.
#pragma once

#include "platform/core/adapter.h"

// The canvas adapter when the page has a screen to draw on (page.js), else nullptr.
Adapter* ProbeCanvas(const RunSettings& settings);
