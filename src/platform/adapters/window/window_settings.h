// The window's own settings (GLOBE_FULLSCREEN, GLOBE_SCALE, GLOBE_MONITOR, GLOBE_PRESENT and the
// keys that save and record) as the window reads them, and the rows its messages name.
#pragma once

#include "platform/adapters/window/present_choice.h"
#include "platform/core/pc_keys.h"
#include "platform/core/run_settings.h"

struct WindowValues {
    Given<bool> fullscreen;
    Given<long> scale;  // not given: the largest whole factor the desktop has room for
    // Keys of the user's choosing that save and record, for desktops that take PrtSc themselves.
    Given<PcKey> saveKey, recordKey;
    Given<long> monitor = {false, "", 1};  // counted from 1
    Given<PresentWay> present;
};

extern const Setting kScale, kMonitor, kPresent;
