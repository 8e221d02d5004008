// The terminal adapter and its setting, for a binary's adapter table (src/apps/): the screen
// drawn on the controlling terminal with the kitty graphics protocol, sixel or braille text.
#pragma once

#include <span>
#include <string>

#include "platform/core/adapter.h"
#include "platform/core/run_settings.h"

// The terminal adapter; only ever named (GLOBE_VIDEO=terminal), never detected. Without a
// controlling terminal it ends the process with a `globe:` line and status 2.
Adapter* ProbeTerminal(const RunSettings& settings);
// For --video list: whether there is a terminal, and how it would draw there (it is asked).
std::string DescribeTerminal(const RunSettings& settings);
// GLOBE_TERMINAL.
SettingRows TerminalSettings();
