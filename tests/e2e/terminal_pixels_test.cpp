// End-to-end tests of GLOBE_VIDEO=terminal in the X11 terminals that show pixels (xterm and
// mlterm with sixel, konsole, kitty with its graphics protocol) and those that draw braille,
// under a private Xvfb: their pictures read back from screenshots, keys typed with xdotool.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/core/framebuffer.h"
#include "support/harness/process.h"
#include "support/harness/wait.h"
#include "support/harness/weston.h"
#include "support/harness/x11.h"
#include "support/reference_frame.h"
#include "support/still_frame.h"
#include "support/terminal_run.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// ---- xterm (sixel) and kitty under Xvfb: the picture read back, keys and the break ----

XServer* server = nullptr;

class PixelTerminal : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = new XServer("1024x768x24"); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->Running()) << "Xvfb did not start"; }
    void TearDown() override { EndTerminal(); }
    // The terminal, and its process group where it leads one (gnome-terminal's bus and server).
    void EndTerminal() {
        if (terminal_ <= 0) return;
        kill(-terminal_, SIGTERM);
        kill(terminal_, SIGTERM);
        WaitForExit(terminal_, kPatience);
        terminal_ = -1;
    }

    // Starts `argv` (a terminal running `command`) and waits for its window: the one titled
    // `title`, or with no title any window of the terminal's process.
    unsigned long Start(std::vector<std::string> argv, const std::string& title) {
        terminal_ = Spawn(
            argv, {"PATH=/usr/bin:/bin", "HOME=/tmp", "DISPLAY=" + server->Name(), "LANG=C.UTF-8"});
        return server->WaitForWindow(title, kPatience, title.empty() ? terminal_ : 0);
    }
    unsigned long Xterm(const DemoRun& run, std::vector<std::string> resources = {}) {
        std::vector<std::string> argv = {"/usr/bin/xterm", "-ti",       "vt340",     "-bg",
                                         "black",          "-fg",       "grey",      "-T",
                                         "globe-xterm",    "-geometry", "120x45+0+0"};
        for (const std::string& r : resources) argv.insert(argv.end(), {"-xrm", r});
        argv.insert(argv.end(), {"-e", "sh", "-c", run.Command("")});
        return Start(argv, "globe-xterm");
    }
    unsigned long Kitty(const DemoRun& run) {
        return Start({"/usr/bin/kitty", "--config", "NONE", "--title", "globe-kitty", "-o",
                      "initial_window_width=800", "-o", "initial_window_height=640", "-o",
                      "remember_window_size=no", "-o", "font_size=9", "sh", "-c", run.Command("")},
                     "globe-kitty");
    }
    unsigned long Mlterm(const DemoRun& run) {
        // No scroll bar (Debian's default puts one on the left).
        return Start({"/usr/bin/mlterm", "-g", "96x30+0+0", "-O", "none", "-T", "globe-mlterm",
                      "-b", "black", "-f", "grey", "-e", "sh", "-c", run.Command("")},
                     "globe-mlterm");
    }
    // KDE's terminal, which answers the kitty query but applies no edit of an image: it must
    // get sixel. Its title follows what runs in it.
    unsigned long Konsole(const DemoRun& run) {
        const unsigned long w = Start({"/usr/bin/konsole", "--nofork", "--hide-menubar",
                                       "--hide-tabbar", "-e", "sh", "-c", run.Command("")},
                                      "");
        if (w != 0) server->Resize(w, 900, 640);
        return w;
    }
    int terminal_ = -1;
};

// The terminal in `window` shows a frame of the demo pixel for pixel, colours within
// `colourError`, at every moment looked at, before and after the window is resized (once the
// picture is back after the resize); then F1, a and Esc arrive as the PC's codes and end the run
// with 0.
void ShowsFramesAndTakesKeys(const DemoRun& run, unsigned long window, int colourError) {
    ASSERT_NE(window, 0u) << "the terminal did not start";
    const int demo = run.Pid();
    ASSERT_GT(demo, 0);
    const Shown first = TerminalFrame(*server, window, demo);
    ASSERT_GE(first.frame, 0) << "no frame read back pixel for pixel: " << first.why;
    std::mt19937 random(7);
    int error = 0;
    EXPECT_EQ(StillMisses(*server, window, demo, 5, random, &error), 0)
        << "screenshots without a whole frame";
    server->Resize(window, 700, 560);  // smaller, the picture still at 1x
    const Shown back = TerminalFrame(*server, window, demo);
    EXPECT_GE(back.frame, 0) << "no whole frame after a resize: " << back.why;
    EXPECT_EQ(StillMisses(*server, window, demo, 3, random, &error), 0) << "after a resize";
    EXPECT_LE(error, colourError);
    ASSERT_TRUE(server->Keys(window, "F1 a Escape"));
    EXPECT_EQ(run.Status(), "0");
    EXPECT_EQ(run.Keys(), (std::vector<int>{0, 59, 'a', 27}));
    EXPECT_TRUE(run.ModesRestored());
}

// Pause holds the picture until a key that the program never reads; then the frames move on, and
// the break (`breakKeys`) still ends a held run.
void PauseHoldsUntilAKeyThatIsNotRead(const DemoRun& run, unsigned long window,
                                      const std::string& breakKeys) {
    ASSERT_NE(window, 0u) << "the terminal did not start";
    const int demo = run.Pid();
    ASSERT_GT(demo, 0);
    ASSERT_GE(TerminalFrame(*server, window, demo).frame, 0) << "no picture";
    ASSERT_TRUE(server->Keys(window, "Pause"));
    // Held: two looks with the demo left running between them show one frame.
    const auto look = [&] { return TerminalFrame(*server, window, demo, 1, true).frame; };
    long held = -1;
    ASSERT_TRUE(WaitUntil(kPatience, [&] {
        const long before = look();
        std::this_thread::sleep_for(500ms);
        held = look();
        return held >= 0 && held == before;
    })) << "the picture moves on while held";
    ASSERT_TRUE(server->Keys(window, "a"));
    long after = -1;
    EXPECT_TRUE(WaitUntil(kPatience, [&] { return (after = look()) > held; }))
        << "the frames do not go on after the hold: " << after << " after " << held;
    ASSERT_TRUE(server->Keys(window, "Pause " + breakKeys));
    EXPECT_EQ(run.Status(), "255") << "the break ends a held run";
    EXPECT_EQ(run.Keys(), std::vector<int>{}) << "the key that ended the hold is not the program's";
    EXPECT_TRUE(run.ModesRestored());
}

TEST_F(PixelTerminal, XtermShowsTheHeadlessFramesInSixel) {
    DemoRun run;
    // Sixel colours are whole percent: 170 shows as 171.
    ShowsFramesAndTakesKeys(run, Xterm(run), 1);
}

TEST_F(PixelTerminal, XtermCtrlCEndsWith255AndTheModesBack) {
    DemoRun run;
    const unsigned long w = Xterm(run);
    ASSERT_NE(w, 0u) << "xterm did not start";
    const int demo = run.Pid();
    ASSERT_GT(demo, 0);
    // Once the picture is up the terminal is the demo's: Ctrl+C is its break key.
    ASSERT_GE(TerminalFrame(*server, w, demo).frame, 0) << "no picture";
    ASSERT_TRUE(server->Keys(w, "ctrl+c"));
    EXPECT_EQ(run.Status(), "255");
    EXPECT_TRUE(run.ModesRestored());
}

// xterm made smaller while the demo draws, braille or sixel: after Esc the shell's lines above
// the prompt are still there (xterm blanks them when the alternate screen's cursor was low).
// xterm prints its screen to a file on the shell's "print screen" request (CSI i).
TEST_F(PixelTerminal, XtermShrunkDuringARunKeepsTheShellsScreen) {
    for (const bool sixel : {false, true}) {
        DemoRun run;
        const std::string screen = run.dir + "/screen.txt";
        std::ofstream(run.dir + "/run.sh") << "for i in 1 2 3 4 5 6 7 8; do echo line$i; done\n"
                                           << run.Command("") << "\nprintf '\\033[i'\nsleep 30\n";
        std::vector<std::string> argv = {"/usr/bin/xterm",
                                         "-T",
                                         "globe-xterm-shrunk",
                                         "-geometry",
                                         "120x45+0+0",
                                         "-xrm",
                                         "XTerm*printerCommand: cat > " + screen,
                                         "-xrm",
                                         "XTerm*printAttributes: 0"};
        if (sixel) argv.insert(argv.end(), {"-ti", "vt340"});
        argv.insert(argv.end(), {"-e", "sh", run.dir + "/run.sh"});
        const unsigned long w = Start(argv, "globe-xterm-shrunk");
        ASSERT_NE(w, 0u) << "xterm did not start";
        ASSERT_GT(run.Pid(), 0);
        // The picture drawn (braille or sixel, in colour either way), then the window shrunk
        // under it and the picture drawn again at the new size.
        auto drawn = [&](int width) {  // 0: at any width
            return WaitUntil(kPatience, [&] {
                int cw = 0, ch = 0;
                std::vector<std::uint32_t> rgb;
                return server->Capture(w, cw, ch, rgb) && (width == 0 || cw == width) &&
                       Coloured(rgb).first > 50;
            });
        };
        EXPECT_TRUE(drawn(0)) << "no picture";
        server->Resize(w, 500, 300);
        EXPECT_TRUE(drawn(500)) << "no picture once shrunk";
        std::this_thread::sleep_for(500ms);  // a few frames drawn at the new size
        ASSERT_TRUE(server->Keys(w, "Escape"));
        EXPECT_EQ(run.Status(), "0");
        std::string text;
        WaitUntil(kPatience,
                  [&] { return (text = ReadAll(screen)).find("line8") != std::string::npos; });
        EXPECT_EQ(text.rfind("line1\nline2\nline3\nline4\nline5\nline6\nline7\nline8\n", 0), 0u)
            << (sixel ? "sixel: " : "braille: ") << text;
        EndTerminal();
    }
}

// xterm sends nothing for Pause unless asked: a translation that sends what kitty's keyboard
// protocol does (docs/terminals.md gives it).
TEST_F(PixelTerminal, XtermAskedToSendPauseHolds) {
    DemoRun run;
    const unsigned long w = Xterm(run, {"XTerm*VT100.translations: #override "
                                        "Ctrl<Key>Pause: string(0x1b) string(\"[57362;5u\") \\n "
                                        "<Key>Pause: string(0x1b) string(\"[57362u\")"});
    PauseHoldsUntilAKeyThatIsNotRead(run, w, "ctrl+Pause");
}

TEST_F(PixelTerminal, MltermShowsTheHeadlessFramesInSixel) {
    DemoRun run;
    ShowsFramesAndTakesKeys(run, Mlterm(run), 1);
}

TEST_F(PixelTerminal, KonsoleTurnsInSixelThoughItAnswersTheKittyQuery) {
    DemoRun run;
    ShowsFramesAndTakesKeys(run, Konsole(run), 1);
}

TEST_F(PixelTerminal, KittyShowsTheHeadlessFramesExactly) {
    DemoRun run;
    ShowsFramesAndTakesKeys(run, Kitty(run), 0);
}

// kitty reports every key by its keyboard protocol once asked, Pause and Ctrl+C among them.
TEST_F(PixelTerminal, KittyPauseHoldsAndCtrlCStillBreaks) {
    DemoRun run;
    PauseHoldsUntilAKeyThatIsNotRead(run, Kitty(run), "ctrl+c");
}

// ---- terminals that show no pixels: braille, moving, and nothing left afterwards ----

// The braille terminals (urxvt, which prints a question it does not know; VTE's xfce4-terminal
// and gnome-terminal; alacritty): the globe moves (two
// screenshots apart differ), F1, a and Esc arrive as the PC's codes, the modes come back, and
// nothing of the picture (nor of the questions) is left on the shell's screen.
TEST_F(PixelTerminal, BrailleTerminalsShowItMovingAndLeaveNothing) {
    const struct {
        const char* name;
        std::vector<std::string> argv;  // before the command
        const char* title;              // "": the window found by the terminal's process
        // VTE's terminals keep F1 for their help.
        bool f1;
    } terminals[] = {
        {"urxvt",
         {"/usr/bin/urxvt", "-geometry", "100x32+0+0", "-bg", "black", "-fg", "grey", "-e", "sh",
          "-c"},
         "",
         true},
        {"xfce4-terminal",
         {"/usr/bin/xfce4-terminal", "--disable-server", "--geometry", "100x32+0+0", "-x", "sh",
          "-c"},
         "",
         false},
        {"alacritty",
         {"/usr/bin/alacritty", "-o", "window.dimensions.columns=100", "-o",
          "window.dimensions.lines=30", "-e", "sh", "-c"},
         "",
         true},
        // Its window belongs to a server that a session bus of its own starts; one process
        // group, ended whole. The title is the shell's.
        {"gnome-terminal",
         {"/usr/bin/setsid", "/usr/bin/dbus-run-session", "--", "/usr/bin/gnome-terminal", "--wait",
          "--geometry", "100x32+0+0", "--", "sh", "-c"},
         "globe-gnome-terminal",
         false},
    };
    for (const auto& t : terminals) {
        DemoRun run;
        std::vector<std::string> argv = t.argv;
        // The shell's screen stays up after the run, to be looked at. The modes are taken a
        // moment after the start: VTE sets some of its own after the shell is running.
        argv.push_back("printf '\\033]0;globe-gnome-terminal\\007'; sleep 0.5; " + run.Command("") +
                       "; sleep 30");
        const unsigned long w = Start(argv, t.title);
        EXPECT_NE(w, 0u) << t.name << " did not start";
        const int demo = w == 0 ? 0 : run.Pid();
        EXPECT_GT(demo, 0) << t.name;
        if (demo > 0) {
            // The coloured pixels on the window now (0 without a screenshot).
            auto coloured = [&] {
                int width = 0, height = 0;
                std::vector<std::uint32_t> rgb;
                return server->Capture(w, width, height, rgb) ? Coloured(rgb)
                                                              : std::pair<int, long>{0, 0};
            };
            std::pair<int, long> before{0, 0}, after{0, 0};
            EXPECT_TRUE(WaitUntil(
                kPatience, [&] { return (before = coloured()).first >= 200; }, 200ms))
                << t.name << ": no coloured globe, " << before.first << " coloured pixels";
            const bool moved = WaitUntil(
                kPatience,
                [&] {
                    after = coloured();
                    return after.first >= 200 && after != before;
                },
                300ms);
            EXPECT_TRUE(moved) << t.name << ": the globe does not turn";
            EXPECT_TRUE(server->Keys(w, t.f1 ? "F1 a Escape" : "a Escape")) << t.name;
            EXPECT_EQ(run.Status(), "0") << t.name;
            EXPECT_EQ(run.Keys(),
                      t.f1 ? (std::vector<int>{0, 59, 'a', 27}) : (std::vector<int>{'a', 27}))
                << t.name;
            EXPECT_TRUE(run.ModesRestored()) << t.name;
            int left = -1;
            EXPECT_TRUE(WaitUntil(kPatience, [&] { return (left = coloured().first) == 0; }))
                << t.name << ": the picture stays on the shell's screen, " << left
                << " coloured pixels";
        }
        EndTerminal();
    }
}

// A large xterm drops any sixel image past its maxGraphicSize (1000x1000 unless set): the
// picture is the largest whole factor within both the text area and that limit, which xterm
// tells when asked.
TEST(XtermLarge, ThePictureFitsTheLargestImageItShows) {
    XServer large("1600x1200x24");
    ASSERT_TRUE(large.Running());
    const struct {
        std::vector<std::string> resources;
        int factor;
    } cases[] = {{{}, 1}, {{"-xrm", "XTerm*maxGraphicSize: 2000x2000"}, 2}};
    for (const auto& c : cases) {
        DemoRun run;
        std::vector<std::string> argv = {
            "/usr/bin/xterm",    "-ti",       "vt340",     "-bg", "black", "-fg", "grey", "-T",
            "globe-xterm-large", "-geometry", "240x80+0+0"};
        argv.insert(argv.end(), c.resources.begin(), c.resources.end());
        argv.insert(argv.end(), {"-e", "sh", "-c", run.Command("")});
        const TerminalOn terminal(large, argv);
        const unsigned long w = large.WaitForWindow("globe-xterm-large", kPatience);
        ASSERT_NE(w, 0u) << "xterm did not start";
        const int demo = run.Pid();
        ASSERT_GT(demo, 0);
        const Shown shown = TerminalFrame(large, w, demo, c.factor);
        EXPECT_GE(shown.frame, 0) << "no frame at " << c.factor << "x";
        ASSERT_TRUE(large.Keys(w, "Escape"));
        EXPECT_EQ(run.Status(), "0");
    }
}

// Resizing refits for real: xterm started at its default 80x24 shows only part of the picture
// (its largest sixel image is no larger than its window); made larger, it is asked again and
// shows the whole picture.
TEST(XtermGrown, ShowsTheWholePictureOnceLargeEnough) {
    XServer large("1600x1200x24");
    ASSERT_TRUE(large.Running());
    DemoRun run;
    const TerminalOn terminal(
        large, {"/usr/bin/xterm", "-ti", "vt340", "-bg", "black", "-fg", "grey", "-T",
                "globe-xterm-grown", "-geometry", "80x24+0+0", "-e", "sh", "-c", run.Command("")});
    const unsigned long w = large.WaitForWindow("globe-xterm-grown", kPatience);
    ASSERT_NE(w, 0u) << "xterm did not start";
    const int demo = run.Pid();
    ASSERT_GT(demo, 0);
    // Part of the picture first, at the size xterm started with.
    EXPECT_TRUE(WaitUntil(kPatience, [&] {
        int width = 0, height = 0, x = 0, y = 0;
        std::vector<std::uint32_t> rgb;
        return large.Capture(w, width, height, rgb) && FirstLit(rgb, width, x, y);
    })) << "no picture at 80x24";
    const std::string resize = "DISPLAY=" + large.Name() + " xdotool windowsize " +
                               std::to_string(w) + " 1300 1000 >/dev/null 2>&1";
    ASSERT_EQ(std::system(resize.c_str()), 0);
    const Shown shown = TerminalFrame(large, w, demo);
    EXPECT_GE(shown.frame, 0) << "no whole frame after the xterm was made larger";
    ASSERT_TRUE(large.Keys(w, "Escape"));
    EXPECT_EQ(run.Status(), "0");
}

// Screenshots at random moments while the demo runs on, and after the window is resized: each
// shows a whole frame of the demo, never an empty window. A large window, so that each frame is
// a large image (2x) that takes the terminal a while to receive.
TEST(KittyLarge, NeverBlinks) {
    XServer large("1600x1200x24");
    ASSERT_TRUE(large.Running());
    DemoRun run;
    const int terminal =
        Spawn({"/usr/bin/kitty", "--config", "NONE", "--title", "globe-kitty-large", "-o",
               "initial_window_width=1400", "-o", "initial_window_height=1100", "-o",
               "remember_window_size=no", "-o", "font_size=9", "sh", "-c", run.Command("")},
              {"PATH=/usr/bin:/bin", "HOME=/tmp", "DISPLAY=" + large.Name(), "LANG=C.UTF-8"});
    struct End {
        int pid;
        ~End() {
            kill(pid, SIGTERM);
            WaitForExit(pid, kPatience);
        }
    } end{terminal};
    const unsigned long w = large.WaitForWindow("globe-kitty-large", kPatience);
    ASSERT_NE(w, 0u) << "kitty did not start";
    ASSERT_GT(run.Pid(), 0);
    const auto start = std::chrono::steady_clock::now();
    std::mt19937 random(11);
    std::vector<std::string> problems;
    std::set<long> seen;  // the frames read back: the picture moves on, it is not the first kept
    // The frame on the window now at `factor` (-1: none), as it is, the demo running on.
    auto shownNow = [&](int factor) {
        int width = 0, height = 0;
        std::vector<std::uint32_t> rgb;
        if (!large.Capture(w, width, height, rgb)) return Shown{};
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return MatchFrame(rgb, width, height, 120 + static_cast<long>(seconds * 60), factor);
    };
    auto look = [&](const std::string& when, int shots, int factor) {
        for (int i = 0; i < shots; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30 + random() % 170));
            const Shown shown = shownNow(factor);
            if (shown.frame < 0) problems.push_back(when + " screenshot " + std::to_string(i));
            seen.insert(shown.frame);
        }
    };
    // From the first whole frame at each size on, every moment shows one.
    ASSERT_TRUE(WaitUntil(kPatience, [&] { return shownNow(2).frame >= 0; }))
        << "no whole frame at 2x";
    look("running at 2x", 16, 2);
    const std::string resize = "DISPLAY=" + large.Name() + " xdotool windowsize " +
                               std::to_string(w) + " 800 640 >/dev/null 2>&1";
    ASSERT_EQ(std::system(resize.c_str()), 0);
    ASSERT_TRUE(WaitUntil(kPatience, [&] { return shownNow(1).frame >= 0; }))
        << "no whole frame at 1x after the resize";
    look("after a resize to 1x", 8, 1);
    // A slow machine turns the globe slowly: looked at until it has been seen at ten frames.
    WaitUntil(
        kPatience,
        [&] {
            look("at 1x", 1, 1);
            return seen.size() > 10;  // ten frames, besides -1 for any miss
        },
        0ms);
    EXPECT_TRUE(problems.empty()) << problems.size()
                                  << " without a whole frame, first: " << problems.front();
    EXPECT_GE(seen.size() - seen.count(-1), 10u)
        << "the picture does not move on: " << ::testing::PrintToString(seen);
    ASSERT_TRUE(large.Keys(w, "Escape"));
    EXPECT_EQ(run.Status(), "0");
}

}  // namespace
