// Unit tests of the graphics service: message texts, status handling, clipping, colour masking,
// the not-initialised exits, and the frame boundaries (scripted keys).
#include "platform/core/graphics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/console.h"
#include "platform/core/console_feed.h"
#include "platform/core/graphics_test_access.h"
#include "support/fixtures.h"

namespace {

// Each test starts, and leaves, the service and the console as a new process has them.
class Fresh : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGraphicsForTest();
        ResetConsoleForTest();
    }
    void TearDown() override { ResetGraphicsForTest(); }
};
class GraphErrorTexts : public Fresh {};
class GraphicsService : public Fresh {};
class GraphicsServiceDeathTest : public Fresh {};

TEST_F(GraphErrorTexts, FixedTexts) {
    const std::pair<int, const char*> cases[] = {
        {0, "No error"},
        {-1, "(BGI) graphics not installed"},
        {-2, "Graphics hardware not detected"},
        {-3, "Device driver file not found ()"},
        {-4, "Invalid device driver file ()"},
        {-5, "Not enough memory to load driver"},
        {-6, "Out of memory in scan fill"},
        {-7, "Out of memory in flood fill"},
        {-8, "Font file not found ()"},
        {-9, "Not enough memory to load font"},
        {-10, "Invalid graphics mode for selected driver"},
        {-11, "Graphics error"},
        {-12, "Graphics I/O error"},
        {-13, "Invalid font file ()"},
        {-14, "Invalid font number"},
        {-18, "Invalid version"},
        {-15, "Graphics error (-15)"},
        {-17, "Graphics error (-17)"},
        {5, "Graphics error (5)"},
        {255, "Graphics error (255)"},
        {-32768, "Graphics error (-32768)"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(GraphErrorMsg(static_cast<std::int16_t>(code)), text) << code;
}

TEST_F(GraphErrorTexts, DriverFileIsNamedOnceOneWasTried) {
    OpenHeadless();
    EXPECT_EQ(GraphErrorMsg(grFileNotFound), "Device driver file not found (EGAVGA.BGI)");
}

TEST_F(GraphicsService, StatusIsReadOnceAndReset) {
    CloseGraph();  // graphics off: status -1 and nothing else
    EXPECT_EQ(GraphResult(), grNoInitGraph);
    EXPECT_EQ(GraphResult(), grOk);
}

TEST_F(GraphicsService, DetectionWithoutAnyAdapterFindsNoHardware) {
    RunSettings settings;
    settings.video = "window";  // the test table's window finds no display
    StartGraphicsWith(settings);
    std::int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grNotDetected);
    EXPECT_TRUE(ScreenBytes().empty());
}

TEST_F(GraphicsService, ChosenDriverAndModeAreWrittenBack) {
    OpenHeadless();
    std::int16_t driver = Detect, mode = 123;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHi);
    driver = VGA;
    mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grInvalidMode);
}

TEST_F(GraphicsService, TheCardDecidesTheModeAndTheDriverFileNamed) {
    struct Case {
        const char* card;
        std::int16_t status, driver, mode;
        int maxX, maxY;
    } const cases[] = {
        {"vga", grOk, VGA, VGAHi, 639, 479},
        {"ega", grOk, EGA, EGAHi, 639, 349},
        {"none", grNotDetected, Detect, 0, -1, -1},
    };
    for (const Case& c : cases) {
        RunSettings settings;
        settings.card = c.card;
        settings.video = "headless";
        ResetGraphicsForTest();
        StartGraphicsWith(settings);
        std::int16_t driver = Detect, mode = 0;
        InitGraph(driver, mode, "");
        EXPECT_EQ(GraphResult(), c.status) << c.card;
        EXPECT_EQ(driver, c.driver) << c.card;
        EXPECT_EQ(mode, c.mode) << c.card;
        EXPECT_EQ(GetMaxX(), c.maxX) << c.card;
        EXPECT_EQ(GetMaxY(), c.maxY) << c.card;
        if (c.status == grOk) {
            EXPECT_EQ(GraphErrorMsg(grFileNotFound), "Device driver file not found (EGAVGA.BGI)");
        }
    }
    // Asking for a driver by number: only the card that is there, in its own mode.
    RunSettings ega;
    ega.card = "ega";
    ega.video = "headless";
    ResetGraphicsForTest();
    StartGraphicsWith(ega);
    std::int16_t driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grNotDetected);
    driver = EGA;
    mode = VGAHi;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grInvalidMode);
    mode = EGAHi;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grOk);
}

// An adapter is not trusted with the screen memory: a size other than the mode's is refused.
TEST_F(GraphicsServiceDeathTest, AnAdapterThatOpensTheWrongSizeIsRefused) {
    struct Case {
        int width, height;
        bool accepted;
    } const cases[] = {{640, 480, true}, {640, 350, false}, {5000, 480, false}, {0, 0, false}};
    for (const Case& c : cases) {
        ResetGraphicsForTest();
        fakeScreenWidth = c.width;
        fakeScreenHeight = c.height;
        RunSettings settings;
        settings.video = "fake";
        StartGraphicsWith(settings);
        std::int16_t driver = Detect, mode = 0;
        if (c.accepted) {
            InitGraph(driver, mode, "");
            EXPECT_EQ(GraphResult(), grOk);
            EXPECT_EQ(GetMaxX(), 639);
        } else {
            EXPECT_EXIT(
                {
                    InitGraph(driver, mode, "");
                    _exit(GraphResult() == grError && ScreenBytes().empty() ? 0 : 1);
                },
                ::testing::ExitedWithCode(0),
                "^globe: the adapter opened a " + std::to_string(c.width) + "x" +
                    std::to_string(c.height) + " screen, which does not fit the 640x480 mode");
        }
    }
    fakeScreenWidth = 640;
    fakeScreenHeight = 480;
}

// Graphics on the fake adapter, from a fresh session whose text screen is standard error.
void StartOnFakeDisplay() {
    setsid();
    StartConsole();
    RunSettings settings;
    settings.video = "fake";
    StartGraphicsWith(settings);
    std::int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
}

// On every way out the adapter puts the display back before the last lines are written.
TEST_F(GraphicsServiceDeathTest, TheDisplayIsPutBackBeforeTheLastLines) {
    EXPECT_EXIT(
        {
            StartOnFakeDisplay();
            ClearDevice();
            PutPixel(0, 0, 5);
            NoteBreak();
            if (KeyWaiting()) NextKey();
        },
        ::testing::ExitedWithCode(255), "^<last 5><restored>\\^C\r\n$");
    EXPECT_EXIT(
        {
            StartOnFakeDisplay();
            WriteText("half a line");
            Halt(7);
        },
        ::testing::ExitedWithCode(7), "^<restored>half a line$");
}

// Every frame drawn reaches the adapter: each at the next frame's ClearDevice, and the last one,
// which read Esc, when graphics closes. A frame begun again after that is not shown twice.
TEST_F(GraphicsService, EveryFrameDrawnIsShownTheLastOneWhenGraphicsCloses) {
    fakeFramesShown.clear();
    RunSettings settings;
    settings.video = "fake";
    StartGraphicsWith(settings);
    std::int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
    for (int frame = 0; frame < 4; ++frame) {
        ClearDevice();
        PutPixel(0, 0, static_cast<std::uint16_t>(frame + 1));
    }
    EXPECT_EQ(fakeFramesShown, (std::vector<int>{1, 2, 3})) << "frame 3 is still being drawn";
    CloseGraph();
    EXPECT_EQ(fakeFramesShown, (std::vector<int>{1, 2, 3, 4})) << "frame 3 read Esc: shown too";
    // Graphics opened and closed without a frame drawn shows nothing.
    fakeFramesShown.clear();
    InitGraph(driver, mode, "");
    CloseGraph();
    EXPECT_TRUE(fakeFramesShown.empty());
}

TEST_F(GraphicsService, ScreenExtentAndClipping) {
    OpenHeadless(8, 4);
    EXPECT_EQ(GetMaxX(), 7);
    EXPECT_EQ(GetMaxY(), 3);
    ClearDevice();
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1},         {8, 0},
                                           {0, 4},  {-32768, 32767}, {32767, -32768}};
    for (auto [x, y] : outside)
        PutPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 5);
    for (std::uint8_t v : ScreenBytes()) EXPECT_EQ(v, 0);
    PutPixel(0, 0, 1);
    PutPixel(7, 3, 2);
    PutPixel(3, 2, 0x1F);  // a 16-colour screen keeps the low four bits
    EXPECT_EQ(ScreenPixel(0, 0), 1);
    EXPECT_EQ(ScreenPixel(7, 3), 2);
    EXPECT_EQ(ScreenPixel(3, 2), 15);
    EXPECT_EQ(GraphResult(), grOk) << "clipped pixels set no status";
    ClearDevice();
    for (std::uint8_t v : ScreenBytes()) EXPECT_EQ(v, 0);
    CloseGraph();
    EXPECT_EQ(GraphResult(), grOk);
    CloseGraph();
    EXPECT_EQ(GraphResult(), grNoInitGraph);
}

TEST_F(GraphicsServiceDeathTest, DrawingWithGraphicsOffEndsWithStatusOne) {
    const char* expected = "^BGI Error: Graphics not initialized \\(use InitGraph\\)\r\n$";
    EXPECT_EXIT(
        {
            setsid();
            StartConsole();
            ClearDevice();
        },
        ::testing::ExitedWithCode(1), expected);
    EXPECT_EXIT(
        {
            setsid();
            StartConsole();
            PutPixel(1, 1, 1);
        },
        ::testing::ExitedWithCode(1), expected);
}

TEST_F(GraphicsService, ScriptedKeysArriveAtTheStartOfTheirFrame) {
    RunSettings settings;
    std::string error;
    settings.keys = *ParseKeyScript("0:a,2:f1,1:b,0:c", error);
    settings.video = "headless";
    StartGraphicsWith(settings);  // frame 0's keys are typed ahead at start
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(NextKey(), 'a');
    EXPECT_EQ(NextKey(), 'c');
    EXPECT_FALSE(KeyWaiting());
    std::int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    ClearDevice();  // frame 0
    EXPECT_FALSE(KeyWaiting());
    ClearDevice();  // frame 1
    EXPECT_EQ(NextKey(), 'b');
    ClearDevice();  // frame 2: an extended key is two characters
    EXPECT_EQ(NextKey(), 0);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(NextKey(), 59);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(FramesBegun(), 3u);
}

}  // namespace
