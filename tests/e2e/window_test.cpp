// End-to-end tests of the window under a private Xvfb, driven with xdotool: the window shows the
// headless frames pixel for pixel, keys arrive as PC codes, every break route ends with 255,
// the pace is 60 frames a second, and a lost display ends the process.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/framebuffer.h"
#include "support/gif_read.h"
#include "support/harness/process.h"
#include "support/harness/wait.h"
#include "support/harness/window_or_end.h"
#include "support/harness/x11.h"
#include "support/png_read.h"
#include "support/read_back.h"
#include "support/reference_frame.h"
#include "support/still_frame.h"

namespace fs = std::filesystem;

namespace {

XServer* server = nullptr;

class Window : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = new XServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->Running()) << "Xvfb did not start"; }

    static RunOptions Options(std::map<std::string, std::string> env = {}) {
        RunOptions options;
        options.env = std::move(env);
        options.env["DISPLAY"] = server->Name();
        options.timeoutSeconds = 60;
        return options;
    }
    // Runs the demo, waits for its window, then does `act` with the window id.
    static RunResult WithWindow(RunOptions options, const std::function<void(unsigned long)>& act) {
        options.whileRunning = [&](int pid) {
            if (const unsigned long w = WindowOrEnd(*server, "globe", pid)) act(w);
        };
        return RunGlobe(options);
    }
};

// What window `w` shows, read back: the number of the demo's frame it is (up to `upTo`), or -1
// with the reason, after trying until the deadline. Also gives the window's size.
using Shown = StillShown;
CaptureScreen WindowOf(XServer& x, unsigned long w) {
    return [&x, w](Screenshot& s) { return x.Capture(w, s.width, s.height, s.rgb); };
}
Shown ReadBack(unsigned long w, long upTo, int rows = 480) {
    return StillFrame(WindowOf(*server, w), {.upTo = upTo, .rows = rows});
}

// Waits until window `w` titles itself `title`, then until the picture has moved on two frames:
// a recording that began has frames to show.
bool RecordingAsTitled(unsigned long w, const std::string& title) {
    if (!WaitUntil(kPatience, [&] { return server->Title(w) == title; })) return false;
    const long from = ReadBack(w, 3000).frame;
    return from >= 0 && WaitUntil(kPatience, [&] { return ReadBack(w, 3000).frame >= from + 2; });
}

TEST_F(Window, ShowsTheHeadlessFramesScaledByAWholeFactor) {
    Shown shown;
    const RunResult r = WithWindow(Options(), [&](unsigned long w) {
        shown = ReadBack(w, 2000);
        server->Keys(w, "Escape");
    });
    EXPECT_EQ(shown.width, 1280) << "90% of a 1600x1200 desktop fits 2x";
    EXPECT_EQ(shown.height, 960);
    EXPECT_GE(shown.frame, 0) << "the window never showed a frame of the headless adapter: "
                              << shown.why;
    EXPECT_EQ(r.exitStatus, 0);
}

// After resizes the picture is whole and exact: no dot left over from the frame before outside
// the rectangles that changed.
TEST_F(Window, ResizedThePictureStaysExact) {
    std::vector<std::string> problems;
    const RunResult r = WithWindow(Options(), [&](unsigned long w) {
        auto check = [&](const std::string& what) {
            const Shown shown = ReadBack(w, 3000);
            if (shown.frame < 0)
                problems.push_back(what + ": " + (shown.why.empty() ? "no frame" : shown.why));
        };
        // At the screen's corner, so the window never hangs off it (it could not be read back).
        for (const char* size : {"700 500", "1500 1100", "660 490"}) {
            const std::string id = std::to_string(w);
            const std::string command = "DISPLAY=" + server->Name() + " xdotool windowmove " + id +
                                        " 0 0 windowsize " + id + " " + size + " >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) problems.push_back("xdotool windowsize");
            check(std::string("resized to ") + size);
        }
        server->Keys(w, "Escape");
    });
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(r.exitStatus, 0);
}

// The window asks the window manager never to make it smaller than the picture at 1x, where the
// desktop has room for that; on a smaller desktop, than half of it.
TEST_F(Window, NeverSmallerThanThePictureWhereTheDesktopHasRoom) {
    int width = 0, height = 0;
    bool hinted = false;
    const RunResult r = WithWindow(Options(), [&](unsigned long w) {
        // The hints may come a moment after the window is shown.
        hinted = WaitUntil(kPatience, [&] { return server->MinimumSize(w, width, height); });
        server->Keys(w, "Escape");
    });
    EXPECT_EQ(r.exitStatus, 0);
    ASSERT_TRUE(hinted) << "no minimum size";
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST(WindowOnASmallDesktop, MayBeHalfThePicture) {
    XServer small("600x400x24");
    ASSERT_TRUE(small.Running());
    int width = 0, height = 0;
    bool hinted = false;
    RunOptions options;
    options.env = {{"DISPLAY", small.Name()}};
    options.timeoutSeconds = 30;
    options.whileRunning = [&](int pid) {
        // Larger than this screen, so it cannot be read back: its size hints are enough.
        const unsigned long w = WindowOrEnd(small, "globe", pid, false);
        if (w == 0) return;
        hinted = WaitUntil(kPatience, [&] { return small.MinimumSize(w, width, height); });
        small.Keys(w, "Escape");
    };
    EXPECT_EQ(RunGlobe(options).exitStatus, 0);
    ASSERT_TRUE(hinted);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
}

// An EGA screen fills the same 4:3 picture, each pixel 480/350 times as tall as it is wide.
TEST_F(Window, AnEgaScreenIsReadBackThroughTheRowMapping) {
    Shown shown;
    const RunResult r = WithWindow(Options({{"GLOBE_CARD", "ega"}}), [&](unsigned long w) {
        shown = ReadBack(w, 2000, 350);
        server->Keys(w, "Escape");
    });
    EXPECT_EQ(shown.width, 1280);
    EXPECT_EQ(shown.height, 960);
    EXPECT_GE(shown.frame, 0) << "the window never showed an EGA frame of the headless adapter: "
                              << shown.why;
    EXPECT_EQ(r.exitStatus, 0);
}

TEST_F(Window, NoCardGivesTheReportEvenOnADesktop) {
    RunOptions options = Options({{"GLOBE_CARD", "none"}});
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "Grafikus hiba: Graphics hardware not detected\r\nprogram kil\xC3\xA9p\r\n");
    EXPECT_EQ(server->WaitForWindow("globe", 0), 0u) << "no window opened";
}

// On a desktop the window can start, and says on which display and how it would draw.
TEST_F(Window, VideoListNamesTheDisplay) {
    RunOptions options = Options();
    options.args = {"--video", "list"};
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.out.find("\nwindow     can start: a window on x11 display " + server->Name()),
              std::string::npos)
        << r.out;
    EXPECT_EQ(server->WaitForWindow("globe", 0), 0u) << "nothing is shown";
}

TEST_F(Window, EscAndCtrlBracketEndWithZero) {
    for (const char* key : {"Escape", "ctrl+bracketleft"}) {
        const RunResult r =
            WithWindow(Options(), [&](unsigned long w) { EXPECT_TRUE(server->Keys(w, key)); });
        EXPECT_EQ(r.exitStatus, 0) << key;
        EXPECT_EQ(r.err, "") << key;
    }
}

TEST_F(Window, EveryBreakRouteEndsWith255) {
    struct Route {
        const char* name;
        std::function<void(unsigned long, int)> act;
    };
    const Route routes[] = {
        {"Ctrl+Pause", [](unsigned long w, int) { EXPECT_TRUE(server->Keys(w, "ctrl+Pause")); }},
        {"Ctrl+ScrollLock",
         [](unsigned long w, int) { EXPECT_TRUE(server->Keys(w, "ctrl+Scroll_Lock")); }},
        {"close button", [](unsigned long w, int) { server->Close(w); }},
        {"SIGINT", [](unsigned long, int p) { kill(p, SIGINT); }},
        {"SIGTERM", [](unsigned long, int p) { kill(p, SIGTERM); }},
    };
    for (const Route& route : routes) {
        RunOptions options = Options();
        options.timeoutSeconds = 30;
        options.whileRunning = [&](int pid) {
            if (const unsigned long w = WindowOrEnd(*server, "globe", pid)) route.act(w, pid);
        };
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 255) << route.name;
        EXPECT_EQ(r.err, "^C\r\n") << route.name;
    }
}

// Pause holds the run as the PC's keyboard did: one frame stays on the window, the title says
// how to go on, and the key that ends the hold is never read; the frames move on after it. A
// held run still ends by the break.
TEST_F(Window, PauseHoldsTheFrameUntilAKeyThatIsNotRead) {
    const std::string dir = MakeTempDir("hold");
    const std::string held = "globe - held: press a key to go on";
    long at = -1, still = -1, after = -1;
    RunOptions options = Options({{"GLOBE_KEYLOG", dir + "/keys"}});
    options.workingDir = dir;
    bool savedWhileHeld = false;
    RunResult r = WithWindow(options, [&](unsigned long w) {
        ASSERT_TRUE(server->Keys(w, "Pause"));
        ASSERT_TRUE(WaitUntil(kPatience, [&] { return server->Title(w) == held; }))
            << "the title is " << server->Title(w);
        at = ReadBack(w, 3000).frame;
        // PrtSc saves the screen held, at once; nothing moves however long it is held.
        ASSERT_TRUE(server->Keys(w, "Print"));
        savedWhileHeld =
            WaitUntil(kPatience, [&] { return fs::exists(dir + "/globe-0001.png"); }) &&
            server->Title(w) == held;
        still = ReadBack(w, 3000).frame;
        ASSERT_TRUE(server->Keys(w, "a"));
        EXPECT_TRUE(WaitUntil(kPatience, [&] { return server->Title(w) == "globe"; }));
        EXPECT_TRUE(
            WaitUntil(kPatience, [&] { return (after = ReadBack(w, 3000).frame) > still; }));
        EXPECT_TRUE(server->Keys(w, "Escape"));
    });
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_GE(at, 0);
    EXPECT_EQ(still, at) << "the frame moved on while held";
    EXPECT_GT(after, still);
    EXPECT_EQ(ReadAll(dir + "/keys"), "27\n") << "the key that ended the hold is not the program's";
    EXPECT_TRUE(savedWhileHeld) << "PrtSc saves while held";
    const IndexedImage saved = ReadPalettePng(dir + "/globe-0001.png");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(FindFrame(saved.pixels, 3000), at) << "the screen saved is the one held";
    r = WithWindow(Options(), [&](unsigned long w) {
        ASSERT_TRUE(server->Keys(w, "Pause"));
        ASSERT_TRUE(WaitUntil(kPatience, [&] { return server->Title(w) == held; }));
        EXPECT_TRUE(server->Keys(w, "ctrl+Pause"));
    });
    EXPECT_EQ(r.exitStatus, 255) << "the break ends a held run";
    fs::remove_all(dir);
}

TEST_F(Window, KeysArriveAsPcCharactersAndScanCodes) {
    const std::string dir = MakeTempDir("keys");
    RunOptions options = Options({{"GLOBE_KEYLOG", dir + "/keys"}});
    options.workingDir = dir;
    const RunResult r = WithWindow(options, [&](unsigned long w) {
        server->Keys(
            w,
            "a shift+b F1 alt+x ctrl+c shift+F2 ctrl+F12 Up ctrl+Left Home Delete Tab shift+Tab "
            "BackSpace Return 5 Print alt+Return alt+Return alt+Escape Escape");
    });
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::string expected =
        "97\n66\n0\n59\n0\n45\n3\n0\n85\n0\n138\n0\n72\n0\n115\n0\n71\n0\n83\n9\n0\n15\n8\n13\n53\n"
        "0\n1\n27\n";
    EXPECT_EQ(ReadAll(dir + "/keys"), expected)
        << "PrtSc and Alt+Enter are the platform's, not the program's; Alt+Esc does not end it";
    const IndexedImage saved = ReadPalettePng(dir + "/globe-0001.png");
    ASSERT_TRUE(saved.ok) << "PrtSc saves the screen: " << saved.error;
    EXPECT_EQ(saved.width, 640);
    EXPECT_GE(FindFrame(saved.pixels, 3000), 0) << "the saved screen is a whole frame";
    fs::remove_all(dir);
}

// Where the desktop takes PrtSc for itself (openbox, GNOME), keys of the user's choosing save
// and record instead, and are no longer delivered.
TEST_F(Window, ChosenKeysSaveAndRecord) {
    const std::string dir = MakeTempDir("chosen");
    RunOptions options = Options({{"GLOBE_KEYLOG", dir + "/keys"}});
    options.args = {"--save-key", "f11", "--record-key", "ctrl+r"};
    options.workingDir = dir;
    const RunResult r = WithWindow(options, [&](unsigned long w) {
        server->Keys(w, "F11 ctrl+r");
        EXPECT_TRUE(RecordingAsTitled(w, "globe (recording globe-0001.gif)"))
            << "no recording: the title is " << server->Title(w);
        server->Keys(w, "ctrl+r a Escape");
    });
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadAll(dir + "/keys"), "97\n27\n") << "the chosen keys are not the demo's";
    EXPECT_TRUE(ReadPalettePng(dir + "/globe-0001.png").ok);
    const Animation a = ReadAnimation(dir + "/globe-0001.gif");
    ASSERT_TRUE(a.ok) << a.error << "\n" << r.err;
    EXPECT_GE(a.frames.size(), 2u);
    fs::remove_all(dir);
}

TEST_F(Window, ShiftPrintScreenRecordsIntoANewFileEachTime) {
    const std::string dir = MakeTempDir("record");
    {
        std::ofstream existing(dir + "/globe-0001.gif");
        existing << "keep me";
    }
    RunOptions options = Options({{"GLOBE_KEYLOG", dir + "/keys"}});
    options.workingDir = dir;
    std::string titleWhileRecording;
    const RunResult r = WithWindow(options, [&](unsigned long w) {
        server->Keys(w, "shift+Print");
        RecordingAsTitled(w, "globe (recording globe-0002.gif)");
        titleWhileRecording = server->Title(w);
        server->Keys(w, "shift+Print");
        server->Keys(w, "shift+Print");
        EXPECT_TRUE(RecordingAsTitled(w, "globe (recording globe-0003.gif)"))
            << "the second recording did not begin: the title is " << server->Title(w);
        server->Keys(w, "shift+Print Escape");
    });
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadAll(dir + "/keys"), "27\n") << "Shift+PrtSc is the platform's, not the program's";
    EXPECT_EQ(titleWhileRecording, "globe (recording globe-0002.gif)");
    EXPECT_EQ(ReadAll(dir + "/globe-0001.gif"), "keep me") << "an existing file is never touched";
    for (const char* name : {"globe-0002.gif", "globe-0003.gif"}) {
        const Animation a = ReadAnimation(dir + "/" + name);
        ASSERT_TRUE(a.ok) << name << ": " << a.error;
        ASSERT_GE(a.frames.size(), 2u) << name;
        // Consecutive frames of the demo, each exactly as the headless adapter draws it.
        const long first = FindFrame(a.frames[0], 3000);
        ASSERT_GE(first, 0) << name;
        for (std::size_t k = 1; k < a.frames.size(); ++k)
            EXPECT_EQ(a.frames[k], ReferenceFrame(static_cast<std::uint64_t>(first) + k, 640, 480))
                << name << " frame " << k;
    }
    EXPECT_FALSE(fs::exists(dir + "/globe-0004.gif"));
    fs::remove_all(dir);
}

// --scale opens the window at that factor, or at the largest that fits the desktop, with a note.
TEST_F(Window, ScaleOpensAtThatFactorOrTheLargestThatFits) {
    const struct {
        const char* scale;
        int width, height;
        const char* note;
    } cases[] = {
        {"1", 640, 480, ""},
        {"3", 1280, 960, "globe: --scale 3 does not fit the desktop: the window opens at 2x\n"}};
    for (const auto& c : cases) {
        RunOptions options = Options();
        options.args = {"--scale", c.scale};
        Shown shown;
        const RunResult r = WithWindow(options, [&](unsigned long w) {
            shown = ReadBack(w, 3000);
            server->Keys(w, "Escape");
        });
        EXPECT_EQ(r.exitStatus, 0) << c.scale;
        EXPECT_EQ(r.err, c.note) << c.scale;
        EXPECT_EQ(shown.width, c.width) << c.scale;
        EXPECT_EQ(shown.height, c.height) << c.scale;
        EXPECT_GE(shown.frame, 0) << c.scale << ": " << shown.why;
    }
}

// The pointer does not stay over the picture: hidden once it has been still in a window, shown
// again when it moves; in fullscreen hidden whatever it does. When it hides (a second still) is
// the rule's own unit test; here, that the window follows it.
TEST_F(Window, ThePointerHidesOverThePicture) {
    auto shown = [] { return server->PointerShown(); };
    auto hidden = [] { return !server->PointerShown(); };
    const RunResult windowed = WithWindow(Options(), [&](unsigned long w) {
        ASSERT_TRUE(server->MovePointer(800, 600));
        EXPECT_TRUE(WaitUntil(kPatience, shown)) << "just moved";
        EXPECT_TRUE(WaitUntil(kPatience, hidden)) << "still";
        ASSERT_TRUE(server->MovePointer(820, 610));
        EXPECT_TRUE(WaitUntil(kPatience, shown)) << "moved again";
        EXPECT_TRUE(WaitUntil(kPatience, hidden)) << "still again";
        server->Keys(w, "Escape");
    });
    EXPECT_EQ(windowed.exitStatus, 0);
    const RunResult full = WithWindow(Options({{"GLOBE_FULLSCREEN", "1"}}), [&](unsigned long w) {
        ASSERT_TRUE(server->MovePointer(700, 500));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(server->PointerShown()) << "fullscreen";
        server->Keys(w, "Escape");
    });
    EXPECT_EQ(full.exitStatus, 0);
}

// On a small desktop the window is 1x, which keeps software rendering cheap on a busy machine.
// --fps N: the frames the window shows, read back from two screenshots a second apart, move on
// N a second.
TEST(WindowPace, TheFramesShownMoveOnAtTheFpsAsked) {
    XServer own("800x600x24");
    ASSERT_TRUE(own.Running());
    for (const int fps : {30, 120}) {
        RunOptions options;
        options.env = {{"DISPLAY", own.Name()}};
        options.args = {"--fps", std::to_string(fps)};
        options.timeoutSeconds = 30;
        long first = -1, second = -1;
        double seconds = 0;
        options.whileRunning = [&](int pid) {
            const unsigned long w = own.WaitForPicture("globe", kPatience, pid);
            // A few tries: stopped in the middle of a present (an image sent in several
            // requests), the window shows part of two frames.
            auto frame = [&](std::chrono::steady_clock::time_point& at) {
                if (w == 0) return -1L;
                // One whole frame on the window while it is read.
                return StillFrame(
                           [&](Screenshot& s) {
                               at = std::chrono::steady_clock::now();
                               return own.Capture(w, s.width, s.height, s.rgb);
                           },
                           {.every = std::chrono::milliseconds(20), .hold = pid})
                    .frame;
            };
            std::chrono::steady_clock::time_point a, b;
            first = frame(a);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            second = frame(b);
            seconds = std::chrono::duration<double>(b - a).count();
            if (w == 0 || !own.Keys(w, "Escape")) kill(pid, SIGKILL);
        };
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 0) << fps;
        ASSERT_GE(first, 0) << fps;
        ASSERT_GT(second, first) << fps;
        const double rate = static_cast<double>(second - first) / seconds;
        EXPECT_GT(rate, fps * 0.85) << fps << " asked";
        EXPECT_LT(rate, fps * 1.1) << fps << " asked";
    }
}

TEST(WindowPace, SixtyFramesASecond) {
    XServer own("800x600x24");
    ASSERT_TRUE(own.Running());
    const std::string dir = MakeTempDir("pace");
    RunOptions options;
    options.env = {{"DISPLAY", own.Name()},
                   {"GLOBE_KEYS", "120:esc"},
                   {"GLOBE_SNAPSHOT_DIR", dir},
                   {"GLOBE_SNAPSHOT_FRAMES", "0"}};
    std::chrono::steady_clock::time_point firstFrame, end;
    options.whileRunning = [&](int) {
        ASSERT_TRUE(WaitForFile(dir + "/frame-000000.png", kPatience));
        firstFrame = std::chrono::steady_clock::now();
    };
    const RunResult r = RunGlobe(options);
    end = std::chrono::steady_clock::now();
    EXPECT_EQ(r.exitStatus, 0);
    const double seconds = std::chrono::duration<double>(end - firstFrame).count();
    // Frames 1 to 120 at 60 a second: never sooner than two seconds (an unpaced window takes a
    // few milliseconds). The beat itself is the pace's unit test; a busy machine only adds.
    EXPECT_GT(seconds, 1.8);
    EXPECT_LT(seconds, kPatience);
    fs::remove_all(dir);
}

TEST(WindowDisplayLost, EndsTheProcessWithAMessage) {
    XServer own;
    ASSERT_TRUE(own.Running());
    RunOptions options;
    options.env = {{"DISPLAY", own.Name()}};
    options.timeoutSeconds = 20;
    options.whileRunning = [&](int pid) {
        ASSERT_NE(own.WaitForWindow("globe", kPatience, pid), 0u);
        own.Kill();
    };
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 4);
    EXPECT_NE(r.err.find("display went away"), std::string::npos) << r.err;
}

// A recording is still finished when the display goes: a valid file of the frames drawn.
TEST(WindowDisplayLost, ARecordingIsFinished) {
    XServer own;
    ASSERT_TRUE(own.Running());
    const std::string dir = MakeTempDir("lost");
    RunOptions options;
    options.env = {{"DISPLAY", own.Name()}, {"GLOBE_RECORD", dir + "/lost.gif"}};
    options.timeoutSeconds = 20;
    options.whileRunning = [&](int pid) {
        if (WindowOrEnd(own, "globe", pid) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a few frames recorded
        own.Kill();
    };
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 4);
    const Animation a = ReadAnimation(dir + "/lost.gif");
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_GE(a.frames.size(), 1u);
    for (std::size_t k = 0; k < a.frames.size(); ++k)
        EXPECT_EQ(a.frames[k], ReferenceFrame(k, 640, 480)) << "frame " << k;
    fs::remove_all(dir);
}

}  // namespace
