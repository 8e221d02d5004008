// The window adapter itself (window.cpp), for the probe that finds it a display (display.cpp).
#pragma once

#include "platform/core/adapter.h"

// The one window adapter; SDL's video must be up on a real display before it opens.
Adapter& TheWindow();
