// The monitor row (monitor_setting.h).
#include "monitor_setting.h"

#include "settings.h"

const Setting kMonitor{"GLOBE_MONITOR",
                       "--monitor",
                       false,
                       "N",
                       "show on monitor N only: the window, fullscreen or not, or the "
                       "background (the first is 1; --video list lists them)",
                       [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                           return ParseNumber(v, "a monitor number", 1, 64,
                                              OwnSettings<MonitorValues>(s).monitor, e);
                       }};
