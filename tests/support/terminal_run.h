// What the end-to-end suites of the terminal adapter share: the demo run inside a terminal and
// what it leaves behind, a terminal on an X server ended with the test, and the read-back of a
// terminal's picture as a frame of the demo (the demo held still while it is read).
#pragma once

#include <signal.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/harness/process.h"
#include "support/harness/wait.h"
#include "support/harness/x11.h"
#include "support/still_frame.h"

// Waits up to `seconds` for `path` to hold a whole line; returns it without its line end.
std::string WaitForLine(const std::string& path, double seconds = kPatience);

// The braille cells in `text` (UTF-8).
std::size_t CountBraille(const std::string& text);

// What the run inside a terminal leaves in its folder: its pid, the terminal modes before and
// after, its exit status, its key log.
struct DemoRun {
    std::string dir = MakeTempDir("terminal");
    std::string video = "terminal";
    ~DemoRun() { std::filesystem::remove_all(dir); }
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

// The first pixel in reading order in one of the globe's ring colours (1 to 5, within the error
// sixel's whole percents allow); false if none.
bool FirstLit(const std::vector<std::uint32_t>& rgb, int width, int& x, int& y);

// Which of frames 0..upTo the screenshot shows at `factor`, with its colours' largest error.
using Shown = StillShown;
Shown MatchFrame(const std::vector<std::uint32_t>& rgb, int width, int height, long upTo,
                 int factor = 1);

// The frame terminal window `w` shows at `factor`, read with the demo (`demo`, its pid) held
// still until the terminal has drawn all it was sent (two screenshots agree): with `once`, that
// one still picture, else again until one shows a frame or the deadline. Frame -1 if none; `at`
// (when given) is where the picture's first lit pixel was.
Shown TerminalFrame(XServer& x, unsigned long w, int demo, int factor = 1, bool once = false,
                    int* at = nullptr);

// Screenshots at random moments over a few seconds, each with the demo held still until the
// terminal has drawn what it was sent: the number that show no whole frame.
int StillMisses(XServer& x, unsigned long w, int demo, int shots, std::mt19937& random,
                int* colourError = nullptr);

// Pixels of a strong colour (the globe's rings in whatever palette the terminal has), against
// the greys and whites of text, the status line and the cursor; and their sum of positions,
// which changes as the globe turns.
std::pair<int, long> Coloured(const std::vector<std::uint32_t>& rgb);
