// The Wayland background, for a binary's adapter table (src/apps/): --video background draws the
// screen under every window of a compositor that speaks wlr-layer-shell (sway and the other
// wlroots desktops), where no screensaver reaches (background.cpp).
#pragma once

#include <string>

#include "platform/core/adapter.h"
#include "platform/core/run_settings.h"

// The background; when it cannot start here, one line says why and the run ends with status 2.
Adapter* ProbeBackground(const RunSettings& settings);
std::string DescribeBackground(const RunSettings& settings);
// The rows it reads: GLOBE_MONITOR (monitor_setting.h).
SettingRows BackgroundSettings();
