// The window's own settings (GLOBE_FULLSCREEN, GLOBE_SCALE, GLOBE_PRESENT and the keys that save
// and record) as the window reads them, and the rows its messages name. GLOBE_MONITOR, which the
// background reads too, is the core's (monitor_setting.h).
#pragma once

#include "platform/adapters/window/present_choice.h"
#include "platform/core/pc_keys.h"
#include "platform/core/run_settings.h"

struct WindowValues {
    Given<bool> fullscreen;
    Given<long> scale;  // not given: the largest whole factor the desktop has room for
    // Keys of the user's choosing that save and record, for desktops that take PrtSc themselves.
    Given<PcKey> saveKey, recordKey;
    Given<PresentWay> present;
};

extern const Setting kScale, kPresent;
