// The window adapter on SDL2, for the binary's adapter table (posix/drivers.cpp).
#pragma once

#include "platform/adapter.h"

// The window adapter if SDL reaches a real display (x11, wayland, kmsdrm, ...), else nullptr.
Adapter* ProbeWindow();
