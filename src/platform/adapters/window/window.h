// The window adapter on SDL2 and its settings, for a binary's adapter table (src/apps/).
#pragma once

#include <span>
#include <string>

#include "platform/core/adapter.h"
#include "platform/core/run_settings.h"

// The window adapter if SDL reaches a real display (x11, wayland, kmsdrm, ...), else nullptr.
Adapter* ProbeWindow(const RunSettings& settings);
// For --video list: whether a display can be reached, which, and the way frames would go.
std::string DescribeWindow(const RunSettings& settings);
// The window's own rows: fullscreen, scale, monitor, the way to present, the save and record keys.
SettingRows WindowSettings();
