// The benchmarks' in-process screen: graphics started on the headless adapter and the globe's
// centre computed, as the demo's start-up leaves them.
#pragma once

#include "demo/startup.h"
#include "platform/core/graphics.h"
#include "platform/core/graphics_test_access.h"

inline void OpenHeadlessForBench() {
    ResetGraphicsForTest();
    RunSettings settings;
    settings.video = "headless";
    StartGraphicsWith(settings);
    std::int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    ComputeCenter();
}
