// End-to-end tests of GLOBE_VIDEO=terminal where another program stands between it and the
// screen: foot on a weston nested in Xvfb, and tmux inside an xterm (passthrough to the
// terminal outside, or braille when it is off).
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
    EXPECT_GE(TerminalFrame(x, output, demo).frame, 0) << "no frame read back pixel for pixel";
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
    EXPECT_GE(TerminalFrame(x, output, demo, 2).frame, 0) << "not refitted at 2x when maximized";
    ASSERT_TRUE(x.Keys(output, "super+shift+m"));
    const Rect back = window(whole);
    ASSERT_TRUE(whole(back)) << "weston did not restore the window";
    EXPECT_GE(TerminalFrame(x, output, demo).frame, 0) << "not refitted at 1x when restored";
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
            const Shown first = TerminalFrame(x, w, demo, 1, false, &cx);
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
            EXPECT_GE(TerminalFrame(x, w, demo).frame, 0) << "not back whole after tmux redrew";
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
    ASSERT_GE(TerminalFrame(x, w, 0).frame, 0) << "no sixel picture in the pane";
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
