// The screensaver mode, for a binary's adapter table (src/apps/): on X11 the screen drawn on a
// window the program is given (--window-id) or the screensaver's or root window (--root), as
// xscreensaver expects of a hack (saver.cpp); on Windows as globe.scr (saver_windows.cpp).
#pragma once

#include <span>
#include <string>

#include "platform/core/adapter.h"
#include "platform/core/run_settings.h"

// The saver if --root or --window-id asks for it, else nullptr.
Adapter* ProbeSaver(const RunSettings& settings);
std::string DescribeSaver(const RunSettings& settings);
// GLOBE_ROOT and GLOBE_WINDOW_ID (saver_settings.cpp).
SettingRows SaverSettings();
