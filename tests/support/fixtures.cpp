// The shared fixtures; see fixtures.h.
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include "platform/console_feed.h"
#include "platform/graphics.h"
#include "platform/graphics_test_access.h"

void OpenHeadless(GraphicsSettings settings) {
    ResetGraphicsForTest();
    ResetConsoleForTest();
    settings.video = "headless";
    StartGraphicsWith(settings);
    std::int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
}

void OpenHeadless(int width, int height) {
    GraphicsSettings settings;
    settings.customSize = true;
    settings.width = width;
    settings.height = height;
    OpenHeadless(settings);
}
