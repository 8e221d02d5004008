// The terminal adapter, for the binary's adapter table (posix/drivers.cpp): the screen drawn on
// the controlling terminal with the kitty graphics protocol, sixel or braille text.
#pragma once

#include "platform/adapter.h"

// The terminal adapter; only ever named (GLOBE_VIDEO=terminal), never detected. Without a
// controlling terminal it ends the process with a `globe:` line and status 2.
Adapter* ProbeTerminal();
