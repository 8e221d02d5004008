// End-to-end tests of GLOBE_VIDEO=terminal in real terminals: tmux for the braille text (its
// pane read back with capture-pane, driven with send-keys), xterm with sixel and kitty with its
// graphics protocol under a private Xvfb (their pictures read back from screenshots, keys typed
// with xdotool), a pseudo-terminal that never answers, and no terminal at all.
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

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Waits up to `seconds` for `path` to hold a whole line; returns it without its line end.
std::string WaitForLine(const std::string& path, double seconds = kPatience) {
    std::string text;
    if (!WaitUntil(
            seconds, [&] { return !(text = ReadAll(path)).empty() && text.back() == '\n'; }, 20ms))
        return "";
    return text.substr(0, text.size() - 1);
}

std::size_t CountBraille(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xE2 &&
            (static_cast<unsigned char>(text[i + 1]) & 0xFC) == 0xA0)
            ++n;
    return n;
}

// What the run inside a terminal leaves in its folder: its pid, the terminal modes before and
// after, its exit status, its key log.
struct DemoRun {
    std::string dir = MakeTempDir("terminal");
    std::string video = "terminal";
    ~DemoRun() { fs::remove_all(dir); }
    // The shell command a terminal runs: the demo with `env`, then its status and the modes.
    std::string Command(const std::string& env) const {
        // In a subshell, so that Ctrl+Z stops the whole of it as one job; one that outlives
        // Ctrl+C (a trap, not an ignored signal, which the demo would inherit) to tell the status.
        return "(trap : INT; stty -g > " + dir + "/before; sh -c 'echo $$ > " + dir +
               "/pid; exec env " + env + " GLOBE_VIDEO=" + video + " GLOBE_KEYLOG=" + dir +
               "/keys " + GLOBE_BINARY + "'; echo $? > " + dir + "/status; stty -g > " + dir +
               "/after)";
    }
    int Pid() const { return std::atoi(WaitForLine(dir + "/pid").c_str()); }
    std::string Status() const { return WaitForLine(dir + "/status"); }
    std::vector<int> Keys() const { return ReadKeyLog(dir + "/keys"); }
    bool ModesRestored() const {
        const std::string before = WaitForLine(dir + "/before");
        return !before.empty() && WaitForLine(dir + "/after") == before;
    }
};

// ---- tmux: the braille picture, keys, the break and the screen afterwards ----

class Tmux : public ::testing::Test {
  protected:
    void SetUp() override {
        static int count = 0;  // a server of its own for each test: one ending takes time
        socket_ = "globe-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
        const int pid = Spawn({"/usr/bin/tmux", "-L", socket_, "-f", "/dev/null", "new-session",
                               "-d", "-x", "100", "-y", "32", "/bin/bash --norc --noprofile"},
                              {"PATH=/usr/bin:/bin", "HOME=/tmp", "TERM=xterm-256color", "PS1=$ ",
                               "COLORTERM=truecolor"});
        WaitForExit(pid, kPatience);
        Send({"echo", "Space", "before", "Enter"});
        ASSERT_TRUE(WaitForPane("before")) << Pane();
    }
    void TearDown() override {
        WaitForExit(Spawn({"/usr/bin/tmux", "-L", socket_, "kill-server"}, {"PATH=/usr/bin:/bin"}),
                    kPatience);
    }
    void Send(const std::vector<std::string>& keys) {
        std::vector<std::string> argv = {"/usr/bin/tmux", "-L", socket_, "send-keys", "-t", "0"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        WaitForExit(Spawn(argv, {"PATH=/usr/bin:/bin"}), kPatience);
    }
    void Type(const std::string& line) {
        Send({"-l", line});
        Send({"Enter"});
    }
    std::string Pane() { return ShellOutput("tmux -L " + socket_ + " capture-pane -p -t 0"); }
    bool WaitForPane(const std::string& text) {
        return WaitUntil(kPatience, [&] { return Pane().find(text) != std::string::npos; });
    }
    bool WaitForBraille(std::size_t atLeast) {
        return WaitUntil(kPatience, [&] { return CountBraille(Pane()) >= atLeast; });
    }
    std::string socket_;
};

TEST_F(Tmux, TheGlobeInBrailleThenEscLeavesTheShellScreenAsItWas) {
    DemoRun run;
    Type(run.Command(""));
    ASSERT_TRUE(WaitForBraille(500)) << Pane();
    const std::string picture = Pane();
    EXPECT_EQ(picture.find("before"), std::string::npos) << "drawn on the alternate screen";
    // The globe fills most of the pane's 31 rows above the status line.
    int rowsWithDots = 0;
    std::istringstream lines(picture);
    for (std::string line; std::getline(lines, line);) rowsWithDots += CountBraille(line) > 0;
    EXPECT_GE(rowsWithDots, 20);
    Send({"F1", "a", "Escape"});
    EXPECT_EQ(run.Status(), "0");
    EXPECT_EQ(run.Keys(), (std::vector<int>{0, 59, 'a', 27}));
    EXPECT_TRUE(run.ModesRestored());
    ASSERT_TRUE(WaitForPane("$ "));
    const std::string after = Pane();
    EXPECT_NE(after.find("before"), std::string::npos) << after;
    EXPECT_EQ(CountBraille(after), 0u) << "nothing of the picture is left behind:\n" << after;
}

TEST_F(Tmux, CtrlCIsTheBreakKeyAndItsLineIsOnTheShellScreen) {
    DemoRun run;
    Type(run.Command(""));
    ASSERT_TRUE(WaitForBraille(500)) << Pane();
    Send({"C-c"});
    EXPECT_EQ(run.Status(), "255");
    EXPECT_TRUE(run.ModesRestored());
    ASSERT_TRUE(WaitForPane("^C")) << Pane();
    const std::string after = Pane();
    EXPECT_NE(after.find("before"), std::string::npos) << after;
    EXPECT_EQ(CountBraille(after), 0u) << after;
}

// Ctrl+C typed in the terminal a run without it started from: the terminal shows its own "^C"
// as it sends the signal, so the demo adds only the line end; its modes are left as they were.
TEST_F(Tmux, CtrlCInAHeadlessRunShowsOneCaretC) {
    DemoRun run;
    run.video = "headless";
    Type(run.Command(""));
    const int demo = run.Pid();
    ASSERT_GT(demo, 0);
    // Ctrl+C once the demo has its break handler; before, it would end the shell it starts from.
    ASSERT_TRUE(WaitUntil(kPatience, [&] { return CatchesSignal(demo, SIGINT); }));
    Send({"C-c"});
    EXPECT_EQ(run.Status(), "255");
    EXPECT_TRUE(run.ModesRestored());
    ASSERT_TRUE(WaitForPane("^C")) << Pane();
    const std::string after = Pane();
    std::size_t carets = 0;
    for (std::size_t at = after.find("^C"); at != std::string::npos; at = after.find("^C", at + 2))
        ++carets;
    EXPECT_EQ(carets, 1u) << after;
    EXPECT_NE(after.find("^C\n"), std::string::npos) << "its line ends there:\n" << after;
}

TEST_F(Tmux, SignalsEndItWithTheTerminalPutBackFirst) {
    struct Case {
        int signal;
        const char* status;  // as the shell reports it
    } const cases[] = {
        {SIGTERM, "255"},
        {SIGHUP, "255"},
        {SIGQUIT, "255"},
        {SIGSEGV, "139"},  // a crash: the terminal back, then the crash as it would be
    };
    for (const Case& c : cases) {
        DemoRun run;
        Type("clear; " + run.Command(""));
        ASSERT_TRUE(WaitForBraille(500)) << Pane();
        kill(run.Pid(), c.signal);
        EXPECT_EQ(run.Status(), c.status) << strsignal(c.signal);
        EXPECT_TRUE(run.ModesRestored()) << strsignal(c.signal);
        const bool cleared = WaitUntil(kPatience, [&] { return CountBraille(Pane()) == 0; });
        EXPECT_TRUE(cleared) << strsignal(c.signal) << "\n" << Pane();
        if (c.signal != SIGSEGV) {
            EXPECT_TRUE(WaitForPane("^C")) << strsignal(c.signal) << "\n" << Pane();
        }
    }
}

TEST_F(Tmux, ATerminalThatGoesAwayEndsTheRun) {
    DemoRun run;
    Type(run.Command(""));
    ASSERT_TRUE(WaitForBraille(500)) << Pane();
    const int demo = run.Pid();
    const int server =
        std::atoi(ShellOutput("tmux -L " + socket_ + " display -p '#{pid}'").c_str());
    ASSERT_GT(server, 0);
    kill(server, SIGKILL);  // the terminal and everything on it gone at once
    const bool ended = WaitUntil(kPatience, [&] { return kill(demo, 0) != 0; });
    EXPECT_TRUE(ended) << "the demo goes on without its terminal";
    if (!ended) kill(demo, SIGKILL);
}

TEST_F(Tmux, SuspendPutsTheTerminalBackAndFgResumesThePicture) {
    DemoRun run;
    Type(run.Command(""));
    ASSERT_TRUE(WaitForBraille(500)) << Pane();
    Send({"C-z"});
    // The line `echo before` printed on the main screen: the job's command, which the shell
    // names as it stops, holds "before" too, and the shell may say so on the alternate screen
    // before the demo has put the terminal back (the subshell of the command stops at once).
    ASSERT_TRUE(WaitForPane("\nbefore\n")) << "the main screen is back:\n" << Pane();
    const std::string shell = Pane();
    EXPECT_EQ(CountBraille(shell), 0u) << shell;
    Type("fg");
    EXPECT_TRUE(WaitForBraille(500)) << Pane();
    Send({"Escape"});
    EXPECT_EQ(run.Status(), "0");
    EXPECT_TRUE(run.ModesRestored());
}

// No question of ours lands in tmux's state: tmux takes the kitty graphics query for a pane
// title, so inside tmux it is not asked.
TEST_F(Tmux, ThePaneTitleIsLeftAsItWas) {
    const std::string title = "tmux -L " + socket_ + " display -p -t 0 '#{pane_title}'";
    const std::string before = ShellOutput(title);
    DemoRun run;
    Type(run.Command("TMUX=" + socket_));
    ASSERT_TRUE(WaitForBraille(500)) << Pane();
    Send({"Escape"});
    EXPECT_EQ(run.Status(), "0");
    EXPECT_EQ(ShellOutput(title), before);
}

TEST_F(Tmux, AResizeRefitsThePicture) {
    DemoRun run;
    Type(run.Command(""));
    ASSERT_TRUE(WaitForBraille(500)) << Pane();
    WaitForExit(
        Spawn({"/usr/bin/tmux", "-L", socket_, "resize-window", "-t", "0", "-x", "60", "-y", "16"},
              {"PATH=/usr/bin:/bin"}),
        kPatience);
    // 15 rows of braille at most now, and the old, larger picture gone.
    const bool refitted = WaitUntil(kPatience, [&] {
        const std::string pane = Pane();
        std::istringstream lines(pane);
        int row = 0, lastWithDots = -1;
        for (std::string line; std::getline(lines, line); ++row)
            if (CountBraille(line) > 0) lastWithDots = row;
        return CountBraille(pane) > 100 && lastWithDots >= 10 && lastWithDots < 15;
    });
    EXPECT_TRUE(refitted) << Pane();
    Send({"Escape"});
    EXPECT_EQ(run.Status(), "0");
}

// ---- terminals that do not answer, and no terminal ----

TEST(TerminalChoice, ASilentTerminalGetsTextAfterAShortWait) {
    RunOptions options;
    options.withTerminal = true;  // a pseudo-terminal nobody answers on
    options.env = {{"GLOBE_VIDEO", "terminal"}, {"GLOBE_KEYS", "20:esc"}};
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = RunGlobe(options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_GT(CountBraille(r.tty), 100u);
    EXPECT_EQ(r.tty.find("\033[?1049h\033[>0q"), 0u)
        << "asked who the terminal is first, on the alternate screen";
    EXPECT_EQ(r.tty.find("\033_G"), std::string::npos) << "no second round for a silent one";
    EXPECT_LT(seconds, 5.0) << "20 frames and one short wait for answers";
    // The screen is put back last: main screen, cursor shown.
    EXPECT_NE(r.tty.rfind("\033[?25h\033[?1049l"), std::string::npos);
}

TEST(TerminalChoice, NoTerminalIsAnError) {
    RunOptions options;
    options.env = {{"GLOBE_VIDEO", "terminal"}};
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find("globe: GLOBE_VIDEO=terminal needs a terminal"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(TerminalChoice, ABadTerminalSettingIsAnError) {
    RunOptions options;
    options.withTerminal = true;
    options.env = {{"GLOBE_VIDEO", "terminal"}, {"GLOBE_TERMINAL", "vt52"}};
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 2);
    // Standard error is the pseudo-terminal too.
    EXPECT_NE((r.err + r.tty).find("globe: GLOBE_TERMINAL=vt52 is not auto, kitty, sixel or text"),
              std::string::npos)
        << r.err << r.tty;
}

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
    unsigned long Xterm(const DemoRun& run) {
        return Start({"/usr/bin/xterm", "-ti", "vt340", "-bg", "black", "-fg", "grey", "-T",
                      "globe-xterm", "-geometry", "120x45+0+0", "-e", "sh", "-c", run.Command("")},
                     "globe-xterm");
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

// The first pixel in reading order in one of the globe's ring colours (1 to 5, within the error
// sixel's whole percents allow). A pointer or text the compositor or terminal draws is white,
// black or grey, so it never counts, wherever it is outside the picture.
bool FirstLit(const std::vector<std::uint32_t>& rgb, int width, int& x, int& y) {
    auto ring = [](std::uint32_t c) {
        for (int i = 1; i <= 5; ++i) {
            const Rgb want = kDefaultPalette[i];
            if (std::abs(static_cast<int>(c >> 16) - want.r) <= 2 &&
                std::abs(static_cast<int>((c >> 8) & 0xFF) - want.g) <= 2 &&
                std::abs(static_cast<int>(c & 0xFF) - want.b) <= 2)
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < rgb.size(); ++i)
        if (ring(rgb[i])) {
            x = static_cast<int>(i % width);
            y = static_cast<int>(i / width);
            return true;
        }
    return false;
}

// Which of frames 0..upTo the screenshot shows at 1x, with its colours' largest error.
using Shown = StillShown;
Shown MatchFrame(const std::vector<std::uint32_t>& rgb, int width, int height, long upTo,
                 int factor = 1) {
    Shown shown;
    int cx, cy;
    if (!FirstLit(rgb, width, cx, cy)) return shown;
    for (long k = 0; k <= upTo; ++k) {
        const std::vector<std::uint8_t> ref =
            ReferenceFrame(static_cast<std::uint64_t>(k), 640, 480);
        std::size_t first = 0;
        while (first < ref.size() && ref[first] == 0) ++first;
        const int left = cx - static_cast<int>(first % 640) * factor,
                  top = cy - static_cast<int>(first / 640) * factor;
        if (left < 0 || top < 0 || left + 640 * factor > width || top + 480 * factor > height)
            continue;
        bool same = true;
        int error = 0;
        for (int y = 0; y < 480 && same; ++y)
            for (int x = 0; x < 640 && same; ++x) {
                const std::uint32_t c =
                    rgb[static_cast<std::size_t>(top + y * factor) * width + left + x * factor];
                const Rgb want = kDefaultPalette[ref[static_cast<std::size_t>(y) * 640 + x]];
                const int e = std::max({std::abs(static_cast<int>(c >> 16) - want.r),
                                        std::abs(static_cast<int>((c >> 8) & 0xFF) - want.g),
                                        std::abs(static_cast<int>(c & 0xFF) - want.b)});
                same = e <= 2;  // sixel colours are whole percent: 170 may show as 171
                error = std::max(error, e);
            }
        if (same) {
            shown.frame = k;
            shown.colourError = error;
            return shown;
        }
    }
    return shown;
}

// The frame terminal window `w` shows at `factor`, read with the demo held still until the
// terminal has drawn all it was sent (two screenshots agree): with `once`, that one still
// picture, else again until one shows a frame or the deadline. Frame -1 if none; `at` (when
// given) is where the picture's first lit pixel was.
Shown StillFrame(XServer& x, unsigned long w, int demo, int factor = 1, bool once = false,
                 int* at = nullptr) {
    // Not held before the picture is up: held while it waits for the terminal's answers, the
    // wait would run out and the demo choose text.
    WaitUntil(kPatience, [&] {
        int width = 0, height = 0, cx = 0, cy = 0;
        std::vector<std::uint32_t> rgb;
        return x.Capture(w, width, height, rgb) && FirstLit(rgb, width, cx, cy);
    });
    return ::StillFrame(ShotsOf(x, w), {.every = 300ms, .hold = demo, .once = once},
                        [factor, at](const Screenshot& s, const StillFrameWay& way) {
                            int cy = 0;
                            if (at != nullptr) FirstLit(s.rgb, s.width, *at, cy);
                            return MatchFrame(s.rgb, s.width, s.height, way.upTo, factor);
                        });
}

// Screenshots at random moments over a few seconds, each with the demo held still until the
// terminal has drawn what it was sent: the number that show no whole frame.
int StillMisses(XServer& x, unsigned long w, int demo, int shots, std::mt19937& random,
                int* colourError = nullptr) {
    int misses = 0;
    for (int i = 0; i < shots; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 300));
        const Shown shown = StillFrame(x, w, demo, 1, true);
        if (shown.frame < 0) ++misses;
        if (colourError != nullptr) *colourError = std::max(*colourError, shown.colourError);
    }
    return misses;
}

// The terminal in `window` shows a frame of the demo pixel for pixel, colours within
// `colourError`, at every moment looked at, before and after the window is resized (once the
// picture is back after the resize); then F1, a and Esc arrive as the PC's codes and end the run
// with 0.
void ShowsFramesAndTakesKeys(const DemoRun& run, unsigned long window, int colourError) {
    ASSERT_NE(window, 0u) << "the terminal did not start";
    const int demo = run.Pid();
    ASSERT_GT(demo, 0);
    const Shown first = StillFrame(*server, window, demo);
    ASSERT_GE(first.frame, 0) << "no frame read back pixel for pixel: " << first.why;
    std::mt19937 random(7);
    int error = 0;
    EXPECT_EQ(StillMisses(*server, window, demo, 5, random, &error), 0)
        << "screenshots without a whole frame";
    server->Resize(window, 700, 560);  // smaller, the picture still at 1x
    const Shown back = StillFrame(*server, window, demo);
    EXPECT_GE(back.frame, 0) << "no whole frame after a resize: " << back.why;
    EXPECT_EQ(StillMisses(*server, window, demo, 3, random, &error), 0) << "after a resize";
    EXPECT_LE(error, colourError);
    ASSERT_TRUE(server->Keys(window, "F1 a Escape"));
    EXPECT_EQ(run.Status(), "0");
    EXPECT_EQ(run.Keys(), (std::vector<int>{0, 59, 'a', 27}));
    EXPECT_TRUE(run.ModesRestored());
}

// Pixels of a strong colour (the globe's rings in whatever palette the terminal has), against
// the greys and whites of text, the status line and the cursor; and their sum of positions,
// which changes as the globe turns.
std::pair<int, long> Coloured(const std::vector<std::uint32_t>& rgb) {
    int count = 0;
    long where = 0;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const int r = static_cast<int>(rgb[i] >> 16), g = static_cast<int>((rgb[i] >> 8) & 0xFF),
                  b = static_cast<int>(rgb[i] & 0xFF);
        if (std::max({r, g, b}) - std::min({r, g, b}) > 60) {
            ++count;
            where += static_cast<long>(i);
        }
    }
    return {count, where};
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
    ASSERT_GE(StillFrame(*server, w, demo).frame, 0) << "no picture";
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

// A terminal (`argv`) on the X server `x`, ended when the test ends, also when it fails.
struct TerminalOn {
    int pid;
    TerminalOn(const XServer& x, const std::vector<std::string>& argv)
        : pid(Spawn(argv,
                    {"PATH=/usr/bin:/bin", "HOME=/tmp", "DISPLAY=" + x.Name(), "LANG=C.UTF-8"})) {}
    ~TerminalOn() {
        kill(pid, SIGTERM);
        WaitForExit(pid, kPatience);
    }
};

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
        const Shown shown = StillFrame(large, w, demo, c.factor);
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
    const Shown shown = StillFrame(large, w, demo);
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

// ---- foot (sixel), the common Wayland terminal, under a weston nested in Xvfb ----

constexpr std::uint32_t kDesktop = 0x203040;  // weston's background: no colour of foot's or ours

// Where foot's window is on weston's output: the rows that hold a long run of anything but the
// desktop, and the widest such run (the pointer is far smaller). Empty before it is shown.
struct Rect {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    int Width() const { return right - left + 1; }
};
Rect WindowOnDesktop(const std::vector<std::uint32_t>& rgb, int width, int height) {
    Rect r;
    r.left = width;
    for (int y = 0; y < height; ++y) {
        int best = 0, bestStart = 0;
        for (int x = 0; x < width;) {
            if ((rgb[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) == kDesktop) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < width &&
                   (rgb[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) != kDesktop)
                ++x;
            if (x - from > best) best = x - from, bestStart = from;
        }
        if (best < 200) continue;
        if (r.bottom < 0) r.top = y;
        r.bottom = y;
        r.left = std::min(r.left, bestStart);
        r.right = std::max(r.right, bestStart + best - 1);
    }
    if (r.bottom < 0) r = Rect{};
    return r;
}

// foot on weston, read back through the X server below at random moments, then maximized and
// restored by weston: a whole frame of the demo each time, refitted to 2x and back to 1x; keys
// arrive and Esc ends the run with the modes back.
TEST(Foot, ShowsTheHeadlessFramesInSixelAndRefitsAfterAResize) {
    XServer x("1600x1200x24");
    ASSERT_TRUE(x.Running());
    const Weston weston("x11-backend.so", x.Name(), 0xff000000 | kDesktop);
    ASSERT_TRUE(weston.Ready()) << "weston did not start on the X server";
    const unsigned long output = x.WaitForWindow("Weston Compositor - screen0", kPatience);
    ASSERT_NE(output, 0u) << "no weston output window";
    DemoRun run;
    const std::string config = run.dir + "/foot.ini";
    std::ofstream(config) << "[main]\nfont=DejaVu Sans Mono:size=9\n[csd]\npreferred=none\n"
                          << "[colors]\nbackground=000000\nforeground=aaaaaa\nregular0=000000\n";
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8"};
    for (const auto& [name, value] : weston.Env()) env.push_back(name + "=" + value);
    struct End {
        int pid;
        ~End() {
            kill(pid, SIGTERM);
            WaitForExit(pid, kPatience);
        }
    } foot{Spawn({"/usr/bin/foot", "--config=" + config, "--window-size-chars=120x45", "sh", "-c",
                  run.Command("")},
                 env)};
    const int demo = run.Pid();
    ASSERT_GT(demo, 0) << "foot did not start the demo";
    // weston draws its pointer on the output, and moves it by the X pointer's steps from where
    // it thinks it is: to the top left corner and then the bottom right one, both held there by
    // the output's edges, puts it far off the picture whatever it thought before.
    const std::string corner = "DISPLAY=" + x.Name() + " xdotool mousemove --window " +
                               std::to_string(output) + " 0 0 mousemove --window " +
                               std::to_string(output) + " 1399 1099 >/dev/null 2>&1";
    // weston places a new window where it chooses: the test finds it.
    auto window = [&](auto done) {
        Rect r;
        WaitUntil(
            kPatience,
            [&] {
                int width = 0, height = 0;
                std::vector<std::uint32_t> rgb;
                if (x.Capture(output, width, height, rgb)) r = WindowOnDesktop(rgb, width, height);
                return done(r);
            },
            200ms);
        return r;
    };
    ASSERT_EQ(std::system(corner.c_str()), 0);
    // Until weston has drawn its desktop the whole output reads as one window.
    auto whole = [](const Rect& r) { return r.Width() > 900 && r.Width() < 1400; };
    const Rect start = window(whole);
    ASSERT_TRUE(whole(start)) << "foot's window not found on weston's desktop";
    EXPECT_GE(StillFrame(x, output, demo).frame, 0) << "no frame read back pixel for pixel";
    std::mt19937 random(5);
    EXPECT_EQ(StillMisses(x, output, demo, 5, random), 0) << "screenshots without a whole frame";
    // weston's X backend may miss that its output got the X keyboard focus, and then gives the
    // keyboard to no one: the focus goes to the output first, and a click there activates foot,
    // which gives it weston's keyboard. (Under load foot had none 1 run in 15 without.)
    const std::string focus = "DISPLAY=" + x.Name() + " xdotool windowfocus --sync " +
                              std::to_string(output) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(focus.c_str()), 0);
    const std::string click =
        "DISPLAY=" + x.Name() + " xdotool mousemove --window " + std::to_string(output) + " " +
        std::to_string((start.left + start.right) / 2) + " " +
        std::to_string((start.top + start.bottom) / 2) + " click 1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    ASSERT_EQ(std::system(corner.c_str()), 0);
    // Resized by weston's own binding (Super+Shift+M maximizes and restores): maximized there is
    // room for the picture at 2x, restored it is back at 1x.
    ASSERT_TRUE(x.Keys(output, "super+shift+m"));
    const Rect large = window([](const Rect& r) { return r.Width() >= 1400; });
    ASSERT_GE(large.Width(), 1400) << "weston did not maximize the window";
    EXPECT_GE(StillFrame(x, output, demo, 2).frame, 0) << "not refitted at 2x when maximized";
    ASSERT_TRUE(x.Keys(output, "super+shift+m"));
    const Rect back = window(whole);
    ASSERT_TRUE(whole(back)) << "weston did not restore the window";
    EXPECT_GE(StillFrame(x, output, demo).frame, 0) << "not refitted at 1x when restored";
    ASSERT_TRUE(x.Keys(output, "F1 a Escape"));
    EXPECT_EQ(run.Status(), "0");
    EXPECT_EQ(run.Keys(), (std::vector<int>{0, 59, 'a', 27}));
    EXPECT_TRUE(run.ModesRestored());
}

// ---- tmux inside an xterm: sixel through passthrough, and the shell's screen afterwards ----

// An xterm on `x` titled `title` running a tmux server of its own (`socket`, `config`) with one
// window running `command`; the server is ended with the test, also when it fails.
struct TmuxInXtermOn {
    std::string tmux;  // "tmux -L SOCKET ": the start of a command for this server
    unsigned long window = 0;
    TerminalOn terminal;
    TmuxInXtermOn(XServer& x, const std::string& title, const std::string& socket,
                  const std::vector<std::string>& xterm, const std::string& config,
                  const std::string& command)
        : tmux("tmux -L " + socket + " "),
          terminal(x, Argv(title, socket, xterm, config, command)) {
        window = x.WaitForWindow(title, kPatience);
        WaitUntil(kPatience, [&] { return !ShellOutput(tmux + "list-panes 2>/dev/null").empty(); });
    }
    ~TmuxInXtermOn() { ShellOutput(tmux + "kill-server 2>/dev/null"); }
    static std::vector<std::string> Argv(const std::string& title, const std::string& socket,
                                         const std::vector<std::string>& xterm,
                                         const std::string& config, const std::string& command) {
        std::vector<std::string> argv = {"/usr/bin/xterm", "-T", title};
        argv.insert(argv.end(), xterm.begin(), xterm.end());
        argv.insert(argv.end(),
                    {"-e", "/usr/bin/tmux", "-L", socket, "-f", config, "new-session", command});
        return argv;
    }
};

// The passthrough tests' tmux configuration: passthrough as asked, no status bar and black
// borders (tmux's green one for the active pane would count as the picture); its path.
std::string PassthroughConfig(const DemoRun& run, bool allowed) {
    const std::string config = run.dir + "/tmux.conf";
    std::ofstream(config) << "set -g allow-passthrough " << (allowed ? "on" : "off") << "\n"
                          << "set -g status off\nset -g pane-border-style fg=black\n"
                          << "set -g pane-active-border-style fg=black\n";
    return config;
}

// The demo started in a pane split off to the right of the window's first; its pid (0: none).
int DemoInRightPane(const std::string& tmux, const DemoRun& run) {
    std::ofstream(run.dir + "/demo.sh") << run.Command("") << "\n";
    ShellOutput(tmux + "split-window -h 'sh " + run.dir + "/demo.sh'");
    return run.Pid();
}

// tmux inside an xterm on a private Xvfb, its window split in two, the demo in the right pane:
// with allow-passthrough on, the picture is sixel on the xterm, placed in that pane, a whole
// frame of the demo at every moment looked at, and again after another tmux window was shown
// and this one brought back; with it off, braille, and the status line says how to get
// pixels. Esc ends the run with the modes back either way, and the pane's title is left alone.
TEST(TmuxPassthrough, SixelInThePaneWhereAllowedElseBrailleAndTheWayToIt) {
    XServer x("1600x1200x24");
    ASSERT_TRUE(x.Running());
    for (const bool allowed : {true, false}) {
        DemoRun run;
        const std::string socket = "globe-pass-" + std::to_string(getpid()) + (allowed ? "a" : "b");
        // A left pane that writes nothing: the picture is the only thing lit above the demo's
        // status line.
        const std::string config = PassthroughConfig(run, allowed);
        const TmuxInXtermOn on(
            x, "globe-xterm-tmux", socket,
            {"-ti", "vt340", "-bg", "black", "-fg", "grey", "-geometry", "230x60+0+0"}, config,
            "sleep 120");
        const std::string& tmux = on.tmux;
        const unsigned long w = on.window;
        ASSERT_NE(w, 0u) << "xterm did not start";
        const int demo = DemoInRightPane(tmux, run);
        ASSERT_GT(demo, 0) << "the demo did not start in the pane";
        if (allowed) {
            int cx = -1;  // where the whole frame read back begins
            const Shown first = StillFrame(x, w, demo, 1, false, &cx);
            ASSERT_GE(first.frame, 0) << "no frame read back pixel for pixel: " << first.why;
            EXPECT_GT(cx, first.width / 2) << "the picture is not in the right-hand pane";
            std::mt19937 random(3);
            EXPECT_EQ(StillMisses(x, w, demo, 4, random), 0) << "screenshots without a whole frame";
            ShellOutput(tmux + "new-window 'sleep 60'");
            // The globe's dots are in colour; the other window has only grey text and a cursor.
            long coloured = -1;
            EXPECT_TRUE(WaitUntil(
                kPatience,
                [&] {
                    int width = 0, height = 0;
                    std::vector<std::uint32_t> rgb;
                    coloured = x.Capture(w, width, height, rgb)
                                   ? std::count_if(rgb.begin(), rgb.end(),
                                                   [](std::uint32_t c) {
                                                       return (c >> 16) != ((c >> 8) & 0xFF) ||
                                                              ((c >> 8) & 0xFF) != (c & 0xFF);
                                                   })
                                   : -1;
                    return coloured == 0;
                }))
                << "the picture over another tmux window: " << coloured << " coloured pixels";
            ShellOutput(tmux + "select-window -t 0");
            EXPECT_GE(StillFrame(x, w, demo).frame, 0) << "not back whole after tmux redrew";
        } else {
            std::string pane;
            WaitUntil(kPatience, [&] {
                return CountBraille(pane = ShellOutput(tmux + "capture-pane -p -t 1")) >= 100;
            });
            EXPECT_GE(CountBraille(pane), 100u) << pane;
            EXPECT_NE(pane.find("for pixels: set -g allow-passthrough on"), std::string::npos)
                << pane;
        }
        const std::string title = ShellOutput(tmux + "display -p -t 1 '#{pane_title}'");
        EXPECT_EQ(title.find("Gi="), std::string::npos) << title;
        ShellOutput(tmux + "send-keys -t 1 Escape");
        EXPECT_EQ(run.Status(), "0");
        EXPECT_TRUE(run.ModesRestored());
    }
}

// tmux inside an xterm with passthrough on, the demo in sixel in one pane and shells in the
// others: through splits (the new pane active) and resizes of the xterm while another pane is
// active, the terminal's answers never land on another pane's command line.
TEST(TmuxPassthrough, AnswersNeverReachAnotherPane) {
    XServer x("1600x1200x24");
    ASSERT_TRUE(x.Running());
    DemoRun run;
    const TmuxInXtermOn on(x, "globe-xterm-panes", "globe-panes-" + std::to_string(getpid()),
                           {"-ti", "vt340", "-geometry", "230x60+0+0"},
                           PassthroughConfig(run, true), "PS1='$ ' /bin/bash --norc --noprofile");
    const std::string& tmux = on.tmux;
    const unsigned long w = on.window;
    ASSERT_NE(w, 0u) << "xterm did not start";
    const int demo = DemoInRightPane(tmux, run);
    ASSERT_GT(demo, 0) << "the demo did not start in the pane";
    // Read back without holding the demo: a stop and continue has it ask the terminal again,
    // whose answers tmux hands to whichever pane is active when they arrive.
    ASSERT_GE(StillFrame(x, w, 0).frame, 0) << "no sixel picture in the pane";
    // A split of the demo's pane (the new one active), then xterm resized with it active, then
    // with the first shell active.
    ShellOutput(tmux + "split-window -v -t 1 'PS1=\"$ \" /bin/bash --norc --noprofile'");
    std::this_thread::sleep_for(1s);
    for (const char* size : {"1300 900", "1500 1000"}) {
        ShellOutput("DISPLAY=" + x.Name() + " xdotool windowsize " + std::to_string(w) + " " +
                    size);
        std::this_thread::sleep_for(1s);
        ShellOutput(tmux + "select-pane -t 0");
    }
    for (const char* pane : {"0", "2"}) {
        const std::string text = ShellOutput(tmux + "capture-pane -p -t " + pane);
        EXPECT_EQ(text.find_first_of(";"), std::string::npos)
            << "pane " << pane << " was typed an answer: " << text;
    }
    ShellOutput(tmux + "send-keys -t 1 Escape");
    EXPECT_EQ(run.Status(), "0");
    EXPECT_TRUE(run.ModesRestored());
    // Nothing of the picture is left on the xterm, under its own pane or the new one.
    int left = -1;
    EXPECT_TRUE(WaitUntil(kPatience,
                          [&] {
                              int width = 0, height = 0;
                              std::vector<std::uint32_t> rgb;
                              return x.Capture(w, width, height, rgb) &&
                                     (left = Coloured(rgb).first) == 0;
                          }))
        << "the picture stays after the run: " << left << " coloured pixels";
}

// tmux inside an xterm made smaller, then larger than it started, while the demo draws: after
// Esc the shell's screen is as it was, no braille left on it (tmux 3.3 lets the alternate
// screen into it when the pane grew, unless that screen is cleared before it is left).
TEST(TmuxInXterm, ResizesThenEscLeaveTheShellScreenAsItWas) {
    XServer x("1600x1200x24");
    ASSERT_TRUE(x.Running());
    DemoRun run;
    run.video = "terminal";
    const TmuxInXtermOn on(x, "globe-xterm-grow", "globe-grow-" + std::to_string(getpid()),
                           {"-geometry", "100x30+0+0"}, "/dev/null",
                           "/bin/bash --norc --noprofile");
    const std::string& tmux = on.tmux;
    const unsigned long w = on.window;
    ASSERT_NE(w, 0u) << "xterm did not start";
    std::ofstream(run.dir + "/demo.sh") << run.Command("") << "\n";
    ShellOutput(tmux + "send-keys -t 0 'PS1=\"$ \"; echo before; sh " + run.dir +
                "/demo.sh; echo after' Enter");
    const int demo = run.Pid();
    ASSERT_GT(demo, 0) << "the demo did not start";
    std::this_thread::sleep_for(1s);
    for (const char* size : {"500 300", "1200 900"}) {
        ShellOutput("DISPLAY=" + x.Name() + " xdotool windowsize " + std::to_string(w) + " " +
                    size);
        std::this_thread::sleep_for(1s);
    }
    ShellOutput(tmux + "send-keys -t 0 Escape");
    EXPECT_EQ(run.Status(), "0");
    std::string pane;
    WaitUntil(kPatience, [&] {
        return (pane = ShellOutput(tmux + "capture-pane -p -t 0")).find("\nafter") !=
               std::string::npos;
    });
    EXPECT_EQ(CountBraille(pane), 0u) << pane;
    EXPECT_NE(pane.find("\nbefore\n"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\nafter\n$"), std::string::npos) << pane;
}
