// The shared fixtures; see fixtures.h.
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include "platform/core/console_feed.h"
#include "platform/core/graphics.h"
#include "platform/core/graphics_test_access.h"

// Puts graphics and console back to their start before each opening, then starts the headless
// driver and exposes the current screen's bytes. The size overload only fills in settings and goes
// through the full one. Both readers fetch CurrentScreen afresh on each call.
void OpenHeadless(RunSettings settings) {
    ResetGraphicsForTest();
    ResetConsoleForTest();
    settings.video = "headless";
    StartGraphicsWith(settings);
    std::int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    // A fatal failure leaves this helper only, so the calling test goes on.
    ASSERT_EQ(GraphResult(), grOk);
}

void OpenHeadless(int width, int height) {
    RunSettings settings;
    settings.customSize = true;
    settings.width = width;
    settings.height = height;
    OpenHeadless(settings);
}

std::uint8_t ScreenPixel(int x, int y) {
    const Framebuffer& screen = CurrentScreen();
    return screen.pixels[static_cast<std::size_t>(y) * screen.pitch + x];
}

std::vector<std::uint8_t> ScreenBytes() {
    const Framebuffer& screen = CurrentScreen();
    if (screen.pixels == nullptr) return {};
    return std::vector<std::uint8_t>(screen.pixels, screen.pixels + screen.Size());
}
