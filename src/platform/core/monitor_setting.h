// The monitor a run shows on (GLOBE_MONITOR, --monitor N): one row that the window and the
// Wayland background both read, so it lives in the core rather than in either's folder.
#pragma once

#include "run_settings.h"
#include "setting_row.h"

struct MonitorValues {
    Given<long> monitor = {false, "", 1};  // counted from 1
};

extern const Setting kMonitor;
