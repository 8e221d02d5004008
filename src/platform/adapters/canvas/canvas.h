// The canvas adapter, for the web binary's adapter table: the screen shown on the page's canvas,
// at the run's pace by the clock, keys from the page.
#pragma once

#include "platform/core/adapter.h"

// The canvas adapter when the page has a screen to draw on (page.js), else nullptr.
Adapter* ProbeCanvas(const RunSettings& settings);
