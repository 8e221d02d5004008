// The screensaver mode's settings and what they ask for, shared by the X11 saver (saver.cpp) and
// the Windows one (saver_windows.cpp): --root fills the screen, --window-id draws on a window the
// program is given.
#pragma once

#include <string_view>

#include "platform/core/run_settings.h"

struct SaverValues {
    Given<bool> root;               // fill the screen
    Given<unsigned long> windowId;  // draw inside this window
};

extern const Setting kSaverRoot;
extern const Setting kSaverWindowId;

// The window an ID names: decimal, or hexadecimal from 0x; 0 for anything else.
unsigned long SaverWindowOf(std::string_view v);

// Whether --root or --window-id asks for the saver.
bool SaverAsked(const RunSettings& settings);
