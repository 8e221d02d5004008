// End-to-end tests of the screensaver mode under a private Xvfb: the picture on a window the
// test makes (--window-id, and -window-id as xscreensaver writes it), refitted when that window
// changes size, a preview smaller than the picture with every dot kept, the root window and
// XSCREENSAVER_WINDOW (--root), the quiet ends: SIGTERM, SIGINT, SIGHUP and the window gone;
// and Debian's xscreensaver daemon itself starting and ending the hack.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/framebuffer.h"
#include "support/harness/process.h"
#include "support/harness/wait.h"
#include "support/harness/x11.h"
#include "support/read_back.h"
#include "support/reference_frame.h"
#include "support/still_frame.h"

using namespace std::chrono_literals;

namespace {

XServer* server = nullptr;

class Saver : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = new XServer("1600x1200x24"); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->Running()) << "Xvfb did not start"; }

    static RunOptions Options(std::vector<std::string> args,
                              std::map<std::string, std::string> env = {}) {
        RunOptions options;
        options.args = std::move(args);
        options.env = std::move(env);
        options.env["DISPLAY"] = server->Name();
        options.timeoutSeconds = 60;
        return options;
    }

    // The demo's frame that `window` shows at a whole factor (-1 if none), the demo held still
    // while it is read; and the window's size.
    static long FrameOn(unsigned long window, int pid, int& width, int& height) {
        const StillShown shown = StillFrame(ShotsOf(*server, window), {.hold = pid});
        width = shown.width;
        height = shown.height;
        return shown.frame;
    }
};

TEST_F(Saver, DrawsOnTheWindowItIsGivenAndRefitsAndEndsQuietly) {
    const unsigned long window = server->MakeWindow(800, 600);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        RunOptions options = Options({"-window-id", std::to_string(window)});
        long at1x = -1, at2x = -1;
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        options.whileRunning = [&](int pid) {
            at1x = FrameOn(window, pid, w1, h1);
            server->Resize(window, 1400, 1000);
            at2x = FrameOn(window, pid, w2, h2);
            server->Resize(window, 800, 600);
            kill(pid, sig);
        };
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 0) << "signal " << sig;
        EXPECT_EQ(r.err, "") << "signal " << sig << ": nothing written";
        EXPECT_EQ(r.out, "");
        EXPECT_GE(at1x, 0) << "no frame at 1x on the 800x600 window";
        EXPECT_GE(at2x, 0) << "no frame at 2x once the window is 1400x1000";
        EXPECT_EQ(w2, 1400);
        if (sig != SIGTERM) continue;
        EXPECT_GT(at2x, at1x) << "the picture moves on";
    }
    server->DestroyWindow(window);
}

// The settings dialog's preview, smaller than the picture: the largest 4:3 picture that fits,
// each pixel the highest colour of the screen pixels it covers, so that no dot is lost.
TEST_F(Saver, APreviewKeepsEveryDot) {
    const unsigned long window = server->MakeWindow(320, 200);
    RunOptions options = Options({"--window-id", "0x" + [&] {
                                      char hex[32];
                                      std::snprintf(hex, sizeof hex, "%lx", window);
                                      return std::string(hex);
                                  }()});
    long match = -1;
    // 320x200 holds a 266x200 picture at 4:3, centred, each pixel the highest colour it covers.
    const FrameMatcher shrunk = [](const Screenshot& shot, const StillFrameWay& way) {
        StillShown shown;
        const std::vector<std::uint32_t>& rgb = shot.rgb;
        const int w = 266, h = 200, left = (320 - w) / 2;
        if (shot.width != 320 || shot.height != 200) return shown;
        for (long k = 0; k <= way.upTo && shown.frame < 0; ++k) {
            const std::vector<std::uint8_t> frame = ReferenceFrame(k, 640, 480);
            bool same = true;
            for (int y = 0; y < h && same; ++y)
                for (int x = 0; x < w && same; ++x) {
                    std::uint8_t top = 0;
                    for (int t = y * 480 / h; t < std::max(y * 480 / h + 1, (y + 1) * 480 / h); ++t)
                        for (int sx = x * 640 / w;
                             sx < std::max(x * 640 / w + 1, (x + 1) * 640 / w); ++sx)
                            top = std::max(top, frame[static_cast<std::size_t>(t) * 640 + sx]);
                    same = rgb[static_cast<std::size_t>(y) * 320 + left + x] ==
                           Rgb24(kDefaultPalette[top]);
                }
            if (same) shown.frame = k;
        }
        return shown;
    };
    options.whileRunning = [&](int pid) {
        match = StillFrame(ShotsOf(*server, window), {.hold = pid}, shrunk).frame;
        kill(pid, SIGTERM);
    };
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_GE(match, 0) << "no frame shrunk with every dot kept";
    server->DestroyWindow(window);
}

// --root: the window XSCREENSAVER_WINDOW names (as xscreensaver sets it), else the root window.
TEST_F(Saver, RootDrawsOnTheSaverWindowOrTheRoot) {
    int width = 0, height = 0;
    {
        RunOptions options = Options({"--root"});
        long frame = -1;
        options.whileRunning = [&](int pid) {
            frame = FrameOn(server->Root(), pid, width, height);
            kill(pid, SIGTERM);
        };
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_GE(frame, 0) << "no frame on the root window";
        EXPECT_EQ(width, 1600);
    }
    const unsigned long window = server->MakeWindow(700, 500);
    RunOptions options = Options({"-root"}, {{"XSCREENSAVER_WINDOW", std::to_string(window)}});
    long frame = -1;
    options.whileRunning = [&](int pid) {
        frame = FrameOn(window, pid, width, height);
        kill(pid, SIGTERM);
    };
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_GE(frame, 0) << "no frame on XSCREENSAVER_WINDOW's window";
    server->DestroyWindow(window);
}

// --root on a screen of two monitors (Xinerama heads, as a desktop of several has them): the
// same frame on each, fitted to that monitor alone: 2x on the large one, 1x on the small.
TEST(SaverMonitors, RootShowsTheFrameOnEveryMonitorFittedToEach) {
    const XServer host("2000x1000x24");
    ASSERT_TRUE(host.Running());
    XServer screen(host, {"1280x960", "640x480"});
    ASSERT_TRUE(screen.Running()) << "Xephyr did not start";
    RunOptions options;
    options.args = {"--root"};
    options.env = {{"DISPLAY", screen.Name()}};
    options.timeoutSeconds = 60;
    long frames[2] = {-1, -1};
    // Each monitor's part of the root window read back alone: a frame only where both show the
    // same one.
    const FrameMatcher onBoth = [&](const Screenshot& shot, const StillFrameWay& way) {
        StillShown shown;
        if (shot.width != 1920) return shown;
        const struct { int x, w, h; } monitors[] = {{0, 1280, 960}, {1280, 640, 480}};
        for (int m = 0; m < 2; ++m) {
            Screenshot part{monitors[m].w, monitors[m].h, {}};
            for (int y = 0; y < monitors[m].h; ++y)
                part.rgb.insert(part.rgb.end(), shot.rgb.begin() + y * shot.width + monitors[m].x,
                                shot.rgb.begin() + y * shot.width + monitors[m].x + monitors[m].w);
            frames[m] = ScaledBackFrame(part, way).frame;
        }
        if (frames[0] >= 0 && frames[0] == frames[1]) shown.frame = frames[0];
        return shown;
    };
    options.whileRunning = [&](int pid) {
        StillFrame(ShotsOf(screen, screen.Root()), {.every = 200ms, .hold = pid}, onBoth);
        kill(pid, SIGTERM);
    };
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_GE(frames[0], 0) << "no whole frame on the first monitor";
    EXPECT_EQ(frames[1], frames[0]) << "not the same frame on the second monitor";
}
// A window the hack cannot draw on, named by the option or by xscreensaver's variable (no
// window id at all, or one the display does not have): its own line, then the failed start's
// report; never the whole root in its place.
TEST_F(Saver, AWindowItCannotHaveIsNamed) {
    const struct {
        std::vector<std::string> args;
        std::string saverWindow, line;
    } cases[] = {
        {{"--window-id", "77777"},
         "",
         "globe: --window-id 77777: the display has no such window\n"},
        {{"--root"},
         "0x77777",
         "globe: XSCREENSAVER_WINDOW=0x77777: the display has no such window\n"},
        {{"--root"},
         "garbage",
         "globe: XSCREENSAVER_WINDOW=garbage is not a window id (decimal, or hexadecimal from "
         "0x)\n"},
    };
    for (const auto& c : cases) {
        RunOptions options = Options(c.args);
        if (!c.saverWindow.empty()) options.env["XSCREENSAVER_WINDOW"] = c.saverWindow;
        const RunResult r = RunGlobe(options);
        EXPECT_TRUE(r.err.starts_with(c.line + "Grafikus hiba")) << r.err;
    }
}

// The window going away ends the hack: status 0, nothing written.
TEST_F(Saver, AWindowThatGoesEndsIt) {
    const unsigned long window = server->MakeWindow(640, 480);
    RunOptions options = Options({"--window-id", std::to_string(window)});
    options.whileRunning = [&](int pid) {
        int width = 0, height = 0;
        EXPECT_GE(FrameOn(window, pid, width, height), 0);
        server->DestroyWindow(window);
    };
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
}

// The daemon refuses to run hacks as root: as root, what a test starts of xscreensaver runs as
// nobody, given `home`. The command line that does so (empty when not root).
std::vector<std::string> Unprivileged(const std::string& home) {
    if (getuid() != 0) return {};
    EXPECT_EQ(std::system(("chown -R nobody:nogroup " + home + " && chmod 755 " + home).c_str()),
              0);
    return {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
}

// Debian's xscreensaver runs the hack when told to activate, and the picture on the screen
// moves on; told to deactivate, it ends the hack, and its log holds nothing the hack wrote. The
// daemon refuses to run hacks as root, so as root it and its commands run as nobody.
TEST(XScreensaver, TheDaemonStartsAndEndsTheHack) {
    XServer screen("1024x768x24", "", true);
    ASSERT_TRUE(screen.Running());
    namespace fs = std::filesystem;
    const std::string home = MakeTempDir("xscreensaver");
    // A copy of the program in that home, which nobody can reach wherever the build is.
    const std::string hack = home + "/globe";
    fs::copy_file(GLOBE_BINARY, hack);
    {
        std::ofstream config(home + "/.xscreensaver");
        config << "timeout: 0:30:00\nlock: False\nmode: one\nselected: 0\nfade: False\n"
                  "unfade: False\nsplash: False\nprograms: "
               << hack << " --root \\n\\\n\n";
    }
    const std::vector<std::string> as = Unprivileged(home);
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + home,
                                          "DISPLAY=" + screen.Name()};
    auto command = [&](const std::string& what) {
        std::vector<std::string> argv = as;
        argv.insert(argv.end(), {"/usr/bin/xscreensaver-command", what});
        return WaitForExit(Spawn(argv, env), kPatience).status;
    };
    std::vector<std::string> daemon = as;
    daemon.insert(daemon.end(), {"/bin/sh", "-c",
                                 "exec /usr/bin/xscreensaver -no-splash -verbose "
                                 "> " +
                                     home + "/log 2>&1"});
    const int pid = Spawn(daemon, env);
    ASSERT_TRUE(WaitUntil(
        kPatience, [&] { return command("-version") == 0; }, 100ms))
        << "the daemon did not answer";
    ASSERT_EQ(command("-activate"), 0);
    const CaptureScreen root = [&](Screenshot& s) {
        return screen.Capture(screen.Root(), s.width, s.height, s.rgb);
    };
    const long first = StillFrame(root, {.every = 200ms}).frame;
    long later = -1;
    if (first >= 0)
        WaitUntil(
            kPatience, [&] { return (later = StillFrame(root, {.once = true}).frame) > first; },
            200ms);
    EXPECT_GE(first, 0) << "the screen never showed a frame of the demo";
    EXPECT_GT(later, first) << "the picture does not move on";
    ASSERT_EQ(command("-deactivate"), 0);
    // The hack gone (whatever it would write on its way out is in the log by then).
    EXPECT_TRUE(WaitUntil(kPatience, [&] { return OwnProcessesRunning(hack + " ").empty(); }))
        << "the hack outlives the deactivation";
    command("-exit");
    WaitForExit(pid, kPatience);
    std::ifstream log(home + "/log");
    std::string all, line;
    // What the hack could have written: a message of its own, the break's ^C, the report, an
    // X error; none of it is there.
    while (std::getline(log, line)) {
        all += line + "\n";
        for (const char* of : {"globe:", "^C", "Grafikus", "X Error"})
            EXPECT_EQ(line.find(of), std::string::npos) << "from the hack: " << line;
        // The daemon says so when a hack ends on its own (an error, a crash).
        if (line.find("globe") != std::string::npos) {
            EXPECT_EQ(line.find("exited"), std::string::npos) << "the hack ended early: " << line;
        }
    }
    EXPECT_NE(all.find("forked \"" + hack + " --root\""), std::string::npos) << all;
    fs::remove_all(home);
}

// xsecurelock, Debian 12's other lock screen, runs the globe as its saver through the two-line
// script docs/screensaver.md gives: the picture on the locked screen is a frame of the demo in
// exact colours and moves on, and the lock's end (SIGTERM) ends the hack with it.
TEST(Xsecurelock, RunsTheGlobeAsItsSaver) {
    XServer screen("1024x768x24");
    ASSERT_TRUE(screen.Running());
    namespace fs = std::filesystem;
    const std::string home = MakeTempDir("xsecurelock");
    const std::string saver = home + "/globe-saver";
    std::ofstream(saver) << "#!/bin/sh\nexec " << GLOBE_BINARY << " --root\n";
    fs::permissions(saver, fs::perms::owner_all);
    const int pid =
        Spawn({"/usr/bin/xsecurelock"}, {"PATH=/usr/bin:/bin", "HOME=" + home,
                                         "DISPLAY=" + screen.Name(), "XSECURELOCK_SAVER=" + saver});
    const CaptureScreen root = [&](Screenshot& s) {
        return screen.Capture(screen.Root(), s.width, s.height, s.rgb);
    };
    long first = -1, later = -1;
    WaitUntil(
        kPatience, [&] { return (first = StillFrame(root, {.once = true}).frame) >= 0; }, 200ms);
    if (first >= 0)
        WaitUntil(
            kPatience, [&] { return (later = StillFrame(root, {.once = true}).frame) > first; },
            200ms);
    EXPECT_GE(first, 0) << "the locked screen never showed a frame of the demo";
    EXPECT_GT(later, first) << "the picture does not move on";
    kill(pid, SIGTERM);
    WaitForExit(pid, kPatience);
    EXPECT_TRUE(WaitUntil(kPatience, [&] {
        return OwnProcessesRunning(std::string(GLOBE_BINARY) + " --root").empty();
    })) << "the hack outlives the lock";
    fs::remove_all(home);
}

// The README's steps on a new account, as a user takes them: xscreensaver-settings writes
// ~/.xscreensaver once a setting is changed (here Blank After's "+"); Globe's line goes into its
// programs: list; then xscreensaver-settings lists Globe (typed in its list, the dialog is
// Globe's) and runs it in its preview.
TEST(XScreensaver, TheReadmeStepsListGlobeInTheSettings) {
    XServer screen("1280x1024x24", "", true);
    ASSERT_TRUE(screen.Running());
    namespace fs = std::filesystem;
    const std::string home = MakeTempDir("xscreensaver-settings");
    const std::string hack = home + "/globe";
    fs::copy_file(GLOBE_BINARY, hack);
    const std::vector<std::string> as = Unprivileged(home);
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + home,
                                          "DISPLAY=" + screen.Name()};
    auto start = [&](std::vector<std::string> argv) {
        argv.insert(argv.begin(), as.begin(), as.end());
        return Spawn(argv, env);
    };
    const int daemon = start({"/usr/bin/xscreensaver", "-no-splash"});
    int settings = start({"/usr/bin/xscreensaver-settings"});
    // The dialog, whatever hack it opens on; the process is setpriv's, become the dialog's.
    unsigned long dialog = screen.WaitForWindow("", kPatience, settings);
    ASSERT_NE(dialog, 0u) << "xscreensaver-settings did not open";
    EXPECT_FALSE(fs::exists(home + "/.xscreensaver")) << "a new account has no settings file";
    // The click is lost while the dialog is still laying itself out: clicked again (each click
    // one minute more) until the change is written.
    ASSERT_TRUE(WaitUntil(
        kPatience,
        [&] {
            ShellOutput("DISPLAY=" + screen.Name() + " xdotool mousemove --window " +
                        std::to_string(dialog) + " 270 594 click 1");
            return WaitForFile(home + "/.xscreensaver", 2);
        },
        0ms))
        << "no settings file after a change";
    kill(settings, SIGTERM);
    WaitForExit(settings, kPatience);
    // The README's line, put in the programs: list as a user would.
    ASSERT_EQ(std::system(("sed -i '/^programs:/a\\  \"Globe\"  " + hack + " --root  \\\\n\\\\' " +
                           home + "/.xscreensaver")
                              .c_str()),
              0);
    settings = start({"/usr/bin/xscreensaver-settings"});
    dialog = screen.WaitForWindow("", kPatience, settings);
    ASSERT_NE(dialog, 0u) << "xscreensaver-settings did not open again";
    std::this_thread::sleep_for(1500ms);  // its list filled in
    // A click on the list's names (not a box), then the name typed: GTK's search selects it.
    ShellOutput("DISPLAY=" + screen.Name() + " xdotool mousemove --window " +
                std::to_string(dialog) + " 100 343 click 1 sleep 0.5 type --delay 50 Globe");
    const unsigned long globe = screen.WaitForWindow("XScreenSaver: Globe Settings", kPatience);
    EXPECT_NE(globe, 0u) << "Globe is not in xscreensaver-settings' list: "
                         << ShellOutput("grep -A2 '^programs:' " + home + "/.xscreensaver");
    const bool previewed = WaitUntil(
        kPatience, [&] { return !OwnProcessesRunning(hack + " --root --window-id").empty(); });
    EXPECT_TRUE(previewed) << "the preview does not run Globe";
    kill(settings, SIGTERM);
    WaitForExit(settings, kPatience);
    kill(daemon, SIGTERM);
    WaitForExit(daemon, kPatience);
    WaitUntil(kPatience, [&] { return OwnProcessesRunning(hack + " ").empty(); });
    fs::remove_all(home);
}

}  // namespace
