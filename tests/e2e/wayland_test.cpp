// End-to-end tests of the window on Wayland: Debian's weston nested in a private Xvfb (its x11
// backend), the demo on it through SDL's Wayland driver, read back through the X server below;
// keys, Esc, the close button of the title bar libdecor draws; and a compositor without a seat
// (weston's headless backend), on which SDL would crash, gives the report.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/harness/process.h"
#include "support/harness/wait.h"
#include "support/harness/weston.h"
#include "support/harness/x11.h"
#include "support/read_back.h"
#include "support/still_frame.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kReport =
    "Grafikus hiba: Graphics hardware not detected\r\nprogram kil\xC3\xA9p\r\n";
// The demo's window inside weston's output window: the rectangle of the picture's black, read
// back; where it is in the output, and the demo's frame it shows (or -1 with the reason).
struct OnWeston : StillShown {
    int left = 0, top = 0;
};
OnWeston ReadBack(XServer& x, unsigned long output, long upTo) {
    OnWeston shown;
    // The pointer to the output's corner, where it cannot cover the picture.
    const std::string away = "DISPLAY=" + x.Name() + " xdotool mousemove --window " +
                             std::to_string(output) + " 0 0 >/dev/null 2>&1";
    if (std::system(away.c_str()) != 0) shown.why = "xdotool mousemove";
    // The window's picture: the black area of weston's desktop.
    bool cut = false;
    const StillShown still = StillFrame(
        [&](Screenshot& s) {
            cut = x.Capture(output, s.width, s.height, s.rgb) &&
                  CutOutColour(s.width, s.height, s.rgb, 0, &shown.left, &shown.top);
            return cut;
        },
        {.upTo = upTo});
    static_cast<StillShown&>(shown) = still;
    if (!cut) shown.why = "no black picture on weston's desktop";
    return shown;
}

// Whether the process still runs (not ended, nor a zombie waiting to be reaped).
bool Alive(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
}

class Wayland : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.Running()) << "Xvfb did not start";
        ASSERT_TRUE(weston.Ready()) << "weston did not start on the X server";
        output = x.WaitForWindow("Weston Compositor - screen0", kPatience);
        ASSERT_NE(output, 0u) << "no weston output window";
    }
    XServer x{"1600x1200x24"};
    Weston weston{"x11-backend.so", x.Name()};
    unsigned long output = 0;
};

TEST_F(Wayland, ShowsTheHeadlessFramesTakesKeysAndEndsOnEsc) {
    const std::string dir = MakeTempDir("wayland-keys");
    RunOptions options;
    options.env = weston.Env();
    options.env["GLOBE_KEYLOG"] = dir + "/keys";
    options.timeoutSeconds = 60;
    OnWeston shown;
    options.whileRunning = [&](int) {
        shown = ReadBack(x, output, 5000);
        // weston's X backend may miss that its output got the X keyboard focus, and then gives
        // the keyboard to no one (seen on a busy machine): the output is focused first, and a
        // click on the picture gives the demo weston's keyboard.
        ShellOutput("DISPLAY=" + x.Name() + " xdotool windowfocus --sync " +
                    std::to_string(output) + " mousemove --window " + std::to_string(output) + " " +
                    std::to_string(shown.left + shown.width / 2) + " " +
                    std::to_string(shown.top + shown.height / 2) + " click 1 >/dev/null 2>&1");
        EXPECT_TRUE(x.Keys(output, "F1 a Escape"));
    };
    const RunResult r = RunGlobe(options);
    EXPECT_GE(shown.frame, 0) << "no frame read back pixel for pixel: " << shown.why;
    EXPECT_EQ(shown.width % 640, 0) << "a whole factor";
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadKeyLog(dir + "/keys"), (std::vector<int>{0, 59, 'a', 27}));
    fs::remove_all(dir);
}

// The title bar is libdecor's (weston draws none for its clients); its close button is at the
// right end, just above the picture.
TEST_F(Wayland, TheCloseButtonIsTheBreakKey) {
    RunOptions options;
    options.env = weston.Env();
    options.timeoutSeconds = 60;
    OnWeston shown;
    options.whileRunning = [&](int pid) {
        // The window may still be placed and decorated in its first frames: read it back and
        // click again until the process has gone.
        for (int attempt = 0; attempt < 5 && Alive(pid); ++attempt) {
            shown = ReadBack(x, output, 5000);
            if (shown.frame < 0) return;
            // Onto the title bar first, then onto the button: libdecor acts on a pointer that
            // moved over it.
            const std::string move = "mousemove --window " + std::to_string(output) + " ";
            const int buttonX = shown.left + shown.width - 16, buttonY = shown.top - 12;
            const std::string command =
                "DISPLAY=" + x.Name() + " xdotool " + move + std::to_string(buttonX - 20) + " " +
                std::to_string(buttonY) + " sleep 0.2 " + move + std::to_string(buttonX) + " " +
                std::to_string(buttonY) + " sleep 0.2 click 1 >/dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0);
            std::this_thread::sleep_for(500ms);
        }
    };
    const RunResult r = RunGlobe(options);
    ASSERT_GE(shown.frame, 0) << "no frame read back: " << shown.why;
    EXPECT_EQ(r.exitStatus, 255) << "the close button, a title bar drawn by libdecor";
    EXPECT_EQ(r.err, "^C\r\n");
}

// weston's headless backend offers no seat: SDL 2.26 would crash in its start-up there, so the
// window looks first and finds no display to use.
TEST(WaylandWithoutASeat, GivesTheReport) {
    Weston headless("headless-backend.so", "");
    ASSERT_TRUE(headless.Ready()) << "weston's headless backend did not start";
    for (const bool forced : {false, true}) {
        RunOptions options;
        options.env = headless.Env();
        if (forced) options.env["SDL_VIDEODRIVER"] = "wayland";
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.signal, 0) << "no crash";
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(r.err, kReport) << (forced ? "SDL_VIDEODRIVER=wayland" : "WAYLAND_DISPLAY");
    }
}

// weston with two outputs: --video list names both, --monitor 2 --fullscreen shows the
// picture on the second and nothing on the first, and a monitor that is not there is one line
// naming how many there are, status 2.
TEST(WaylandMonitors, TheWindowOpensOnTheMonitorAsked) {
    XServer x{"2000x1400x24"};
    ASSERT_TRUE(x.Running());
    Weston weston{"x11-backend.so", x.Name(), 0xff123456, 2};
    ASSERT_TRUE(weston.Ready()) << "weston did not start with two outputs";
    const unsigned long first = x.WaitForWindow("Weston Compositor - screen0", kPatience);
    const unsigned long second = x.WaitForWindow("Weston Compositor - screen1", kPatience);
    ASSERT_TRUE(first != 0 && second != 0) << "no two output windows";
    // Side by side on the X server, so that each can be read back whole.
    ShellOutput("DISPLAY=" + x.Name() + " xdotool windowmove " + std::to_string(first) +
                " 0 0 windowmove " + std::to_string(second) + " 1000 0");
    RunOptions options;
    options.env = weston.Env();
    options.args = {"--video", "list"};
    RunResult r = RunGlobe(options);
    EXPECT_NE(r.out.find("; monitors: 1 (800x600), 2 (800x600)\n"), std::string::npos) << r.out;
    options.args = {"--monitor", "3"};
    r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "globe: --monitor 3: there are 2 monitors (globe --video list names them)\n");
    options.args = {"--monitor", "2", "--fullscreen"};
    long onFirst = -2, onSecond = -2;
    // Both outputs in one screenshot, side by side (each 800x600), held still until the second
    // shows a frame; what the first shows then.
    const CaptureScreen both = [&](Screenshot& s) {
        Screenshot a, b;
        if (!x.Capture(first, a.width, a.height, a.rgb) ||
            !x.Capture(second, b.width, b.height, b.rgb) || a.height != b.height)
            return false;
        s = {a.width + b.width, a.height, {}};
        for (int y = 0; y < a.height; ++y) {
            s.rgb.insert(s.rgb.end(), a.rgb.begin() + y * a.width,
                         a.rgb.begin() + (y + 1) * a.width);
            s.rgb.insert(s.rgb.end(), b.rgb.begin() + y * b.width,
                         b.rgb.begin() + (y + 1) * b.width);
        }
        return true;
    };
    const FrameMatcher onEach = [&](const Screenshot& shot, const StillFrameWay& way) {
        const int half = shot.width / 2;
        for (auto [left, frame] : {std::pair{0, &onFirst}, {half, &onSecond}}) {
            Screenshot part{half, shot.height, {}};
            for (int y = 0; y < shot.height; ++y)
                part.rgb.insert(part.rgb.end(), shot.rgb.begin() + y * shot.width + left,
                                shot.rgb.begin() + y * shot.width + left + half);
            *frame = ScaledBackFrame(part, way).frame;
        }
        StillShown shown;
        shown.frame = onSecond;
        return shown;
    };
    options.whileRunning = [&](int pid) {
        StillFrame(both, {.hold = pid}, onEach);
        kill(pid, SIGTERM);
    };
    r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 255) << r.err;
    EXPECT_GE(onSecond, 0) << "no frame on the second monitor";
    EXPECT_LT(onFirst, 0) << "the picture is on the first monitor";
}

}  // namespace
