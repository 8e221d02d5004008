// Unit tests of graphics start-up: the centre for several screens, and the failure report's
// exact bytes and exit status when no adapter is found.
#include "demo/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/console.h"
#include "platform/core/console_feed.h"
#include "platform/core/graphics.h"
#include "platform/core/graphics_test_access.h"
#include "support/fixtures.h"

namespace {

TEST(Startup, CentreIsTheLargestCoordinateHalvedDown) {
    struct Case {
        int width, height, x, y;
    } const cases[] = {
        {640, 480, 319, 239}, {640, 350, 319, 174}, {320, 200, 159, 99}, {1, 1, 0, 0}};
    for (const Case& c : cases) {
        OpenHeadless(c.width, c.height);
        InitGraphics();
        ComputeCenter();
        EXPECT_EQ(CenterX, c.x);
        EXPECT_EQ(CenterY, c.y);
        EXPECT_EQ(GraphStatus, grOk);
        EXPECT_EQ(DisplayDriver, VGA) << "InitGraph writes back what it chose";
    }
    ResetGraphicsForTest();
}

// The report goes to the text screen, which is standard error when there is no terminal.
TEST(StartupDeathTest, NoAdapterWritesTheHungarianReportAndEndsWithZero) {
    ResetGraphicsForTest();
    StartGraphicsWith(RunSettings{});  // detection only: the test table's window finds no display
    EXPECT_EXIT(
        {
            setsid();  // no controlling terminal: the text screen is standard error
            StartConsole();
            InitGraphics();
        },
        ::testing::ExitedWithCode(0),
        "^Grafikus hiba: Graphics hardware not detected\r\nprogram kil\xC3\xA9p\r\n$");
}

TEST(StartupDeathTest, BreakNotedBeforeTheReportStopsItAfterTheFirstLine) {
    ResetGraphicsForTest();
    StartGraphicsWith(RunSettings{});
    EXPECT_EXIT(
        {
            setsid();
            StartConsole();
            NoteBreak();
            InitGraphics();
        },
        ::testing::ExitedWithCode(255),
        "^Grafikus hiba: Graphics hardware not detected\r\n\\^C\r\n$");
}

}  // namespace
