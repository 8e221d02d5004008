// End-to-end tests of GLOBE_VIDEO=terminal where it draws text: tmux for the braille picture
// (its pane read back with capture-pane, driven with send-keys), a pseudo-terminal that never
// answers, and no terminal at all.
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

}  // namespace
