// End-to-end tests of the Wayland background (--video background) under Debian's sway on its
// headless backend with two outputs of different sizes, read back with grim: each output shows
// an exact frame at its own factor and the picture moves, outputs added and taken away are
// followed, --monitor keeps to one, a window stays over it, SIGTERM ends it with 0; and where
// there is no layer shell (weston) or no Wayland at all, one line and status 2.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "support/harness/process.h"
#include "support/harness/sway.h"
#include "support/harness/wait.h"
#include "support/harness/weston.h"
#include "support/still_frame.h"

namespace {

// The frame an output shows, with the background stopped while it is looked at.
StillShown FrameOn(const Sway& sway, const std::string& output, int pid) {
    return StillFrame([&](Screenshot& s) { return sway.Grab(output, s); },
                      {.seconds = 10, .hold = pid});
}

class Background : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(sway.Ready()) << "sway did not start"; }
    // The background run on sway, `args` after --video background, while `check` looks.
    RunResult Run(const std::vector<std::string>& args, const std::function<void(int)>& check) {
        RunOptions options;
        options.env = sway.Env();
        options.args = {"--video", "background"};
        options.args.insert(options.args.end(), args.begin(), args.end());
        options.timeoutSeconds = 300;
        options.whileRunning = [&](int pid) {
            WaitUntil(kPatience, [&] { return CatchesSignal(pid, SIGTERM); });
            check(pid);
            kill(pid, SIGTERM);
        };
        return RunGlobe(options);
    }
    Sway sway{{"1920x1080", "1280x720"}};
};

TEST_F(Background, EachOutputShowsAnExactFrameAtItsOwnFactorMovesAndEndsOnSigterm) {
    const RunResult run = Run({}, [&](int pid) {
        for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
            const StillShown first = FrameOn(sway, output, pid);
            ASSERT_GE(first.frame, 0) << output << ": " << first.why;
            EXPECT_EQ(first.width, std::string(output) == "HEADLESS-1" ? 1920 : 1280);
            // Later, a later frame.
            StillShown later;
            EXPECT_TRUE(WaitUntil(kPatience,
                                  [&] {
                                      later = FrameOn(sway, output, pid);
                                      return later.frame > first.frame;
                                  }))
                << output << " still shows frame " << first.frame << ": " << later.why;
        }
    });
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(Background, FollowsAnOutputAddedTakenAwayAndBack) {
    const RunResult run = Run({}, [&](int pid) {
        ASSERT_GE(FrameOn(sway, "HEADLESS-1", pid).frame, 0);
        sway.Message("create_output");
        StillShown added;
        EXPECT_TRUE(WaitUntil(kPatience,
                              [&] {
                                  added = FrameOn(sway, "HEADLESS-3", pid);
                                  return added.frame >= 0;
                              }))
            << "the added output: " << added.why;
        sway.Message("output HEADLESS-3 disable");
        sway.Message("output HEADLESS-3 enable");
        StillShown back;
        EXPECT_TRUE(WaitUntil(kPatience,
                              [&] {
                                  back = FrameOn(sway, "HEADLESS-3", pid);
                                  return back.frame > added.frame;
                              }))
            << "the output enabled again: " << back.why;
    });
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

TEST_F(Background, MonitorKeepsItToOneOutput) {
    const RunResult run = Run({"--monitor", "2"}, [&](int pid) {
        ASSERT_GE(FrameOn(sway, "HEADLESS-2", pid).frame, 0);
        Screenshot first;
        ASSERT_TRUE(sway.Grab("HEADLESS-1", first));
        EXPECT_TRUE(std::all_of(first.rgb.begin(), first.rgb.end(), [&](std::uint32_t c) {
            return c == first.rgb[0];
        })) << "output 1 shows more than sway's own background";
    });
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

// foot, a Wayland terminal, opened on output 1 with a background of its own: sway tiles it over
// the whole output, and that colour, not the globe, is what the output shows.
TEST_F(Background, AWindowStaysOverIt) {
    const RunResult run = Run({}, [&](int pid) {
        ASSERT_GE(FrameOn(sway, "HEADLESS-1", pid).frame, 0);
        std::vector<std::string> env;
        for (const auto& [name, value] : sway.Env()) env.push_back(name + "=" + value);
        env.push_back("PATH=/usr/bin:/bin");
        env.push_back("HOME=/tmp");
        const int foot = Spawn({"/usr/bin/foot", "--log-level=none",
                                "--override=colors.background=ff00ff", "/bin/sleep", "60"},
                               env);
        Screenshot shot;
        EXPECT_TRUE(WaitUntil(kPatience, [&] {
            return sway.Grab("HEADLESS-1", shot) &&
                   shot.rgb[static_cast<std::size_t>(shot.height / 2) * shot.width +
                            shot.width / 2] == 0xFF00FF;
        })) << "the window does not cover the output's middle";
        EXPECT_GE(FrameOn(sway, "HEADLESS-2", pid).frame, 0) << "output 2 lost the globe";
        kill(foot, SIGTERM);
        WaitForExit(foot, 10);
    });
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

TEST_F(Background, VideoListSaysItCanStartAndNamesTheOutputs) {
    RunOptions options;
    options.env = sway.Env();
    options.args = {"--video", "list"};
    const RunResult run = RunGlobe(options);
    EXPECT_NE(run.out.find("background can start: under the windows of every output (Wayland "
                           "layer shell); outputs: 1 (1920x1080), 2 (1280x720)"),
              std::string::npos)
        << run.out;
}

// Without what it needs, nothing starts: one line, status 2.
TEST(BackgroundRefused, WithoutLayerShellOrWaylandOneLineAndStatus2) {
    Weston weston{"headless-backend.so", ""};
    ASSERT_TRUE(weston.Ready()) << "weston did not start";
    const struct {
        std::map<std::string, std::string> env;
        std::string line;
    } kCases[] = {
        {{},
         "globe: the background cannot start: no Wayland compositor (WAYLAND_DISPLAY is not "
         "set)\n"},
        {weston.Env(),
         "globe: the background cannot start: the Wayland compositor has no layer shell "
         "(zwlr_layer_shell_v1; sway and the other wlroots desktops have it)\n"},
        {{{"WAYLAND_DISPLAY", "globe-test-none"}},
         "globe: the background cannot start: the Wayland compositor that WAYLAND_DISPLAY names "
         "cannot be reached\n"},
    };
    for (const auto& c : kCases) {
        RunOptions options;
        options.env = c.env;
        options.args = {"--video", "background"};
        const RunResult run = RunGlobe(options);
        EXPECT_EQ(run.exitStatus, 2) << c.line;
        EXPECT_EQ(run.err, c.line);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
