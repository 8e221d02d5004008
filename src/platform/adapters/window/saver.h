// The screensaver mode, for a binary's adapter table (src/apps/): the screen drawn on an X11
// window the program is given (--window-id) or the screensaver's or root window (--root), as
// xscreensaver and the savers that run its hacks expect of a hack.
#pragma once

#include <span>
#include <string>

#include "platform/adapter.h"
#include "platform/settings.h"

// The saver if --root or --window-id was given and the X server can be reached, else nullptr.
Adapter* ProbeSaver();
std::string DescribeSaver();
// GLOBE_ROOT and GLOBE_WINDOW_ID.
SettingRows SaverSettings();
