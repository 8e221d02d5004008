// End-to-end tests of the real binary on the headless adapter: key scripts against frames drawn
// and exit statuses, the break key, the failure report, frames pixel for pixel, the angle wrap.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/harness/process.h"
#include "support/png_read.h"
#include "support/reference_frame.h"

namespace fs = std::filesystem;

namespace {

const std::string kReport =
    "Grafikus hiba: Graphics hardware not detected\r\nprogram kil\xC3\xA9p\r\n";

class Headless : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeTempDir("snap"); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs headless with a key script, listing frames 0..maxFrame for snapshots.
    RunResult Run(const std::string& keys, const std::string& frames = "0-20",
                  std::map<std::string, std::string> extra = {}) {
        RunOptions options;
        options.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_SNAPSHOT_DIR", dir}};
        if (!keys.empty()) options.env["GLOBE_KEYS"] = keys;
        if (!frames.empty()) options.env["GLOBE_SNAPSHOT_FRAMES"] = frames;
        for (auto& [k, v] : extra) options.env[k] = v;
        return RunGlobe(options);
    }
    std::string Frame(std::uint64_t n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(n));
        return dir + name;
    }
    // The frame numbers written, in order.
    std::vector<std::uint64_t> Written() const {
        std::vector<std::uint64_t> frames;
        for (const auto& e : fs::directory_iterator(dir))
            frames.push_back(std::stoull(e.path().stem().string().substr(6)));
        std::sort(frames.begin(), frames.end());
        return frames;
    }
    void ExpectFrame(std::uint64_t n, int width = 640, int height = 480) const {
        const IndexedImage image = ReadPalettePng(Frame(n));
        ASSERT_TRUE(image.ok) << image.error;
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        EXPECT_EQ(image.pixels, ReferenceFrame(n, width, height)) << "frame " << n;
    }
    std::string dir;
};

// How many frames each script draws before the demo ends, and with which status.
TEST_F(Headless, KeyScriptsEndTheDemoAtTheRightFrame) {
    struct Case {
        const char* keys;
        std::vector<std::uint64_t> framesDrawn;
        int status;
        const char* why;
    } const cases[] = {
        {"0:esc", {0}, 0, "Esc typed ahead: exactly one frame"},
        {"4:esc", {0, 1, 2, 3, 4}, 0, "Esc read by the frame it arrives in"},
        {"0:a,0:b,0:esc,0:c", {0, 1, 2}, 0, "one key per frame, keys behind Esc unread"},
        {"0:f1,0:esc", {0, 1, 2}, 0, "an extended key takes two frames"},
        {"0:alt+]", {0, 1}, 0, "Alt+] has scan code 27, which ends the demo"},
        {"0:ctrl+c,0:#3,2:esc", {0, 1, 2}, 0, "Ctrl+C is an ordinary key"},
        {"0:ctrl+[", {0}, 0, "Ctrl+[ is Esc"},
        {"3:break", {0, 1, 2, 3}, 255, "the break ends the frame it is pressed in"},
        {"0:a,0:b,0:c,1:break", {0, 1}, 255, "the break does not wait behind typed keys"},
        {"0:break,0:esc", {0}, 255, "the break wins over a waiting Esc"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directory(dir);
        const RunResult r = Run(c.keys);
        EXPECT_EQ(r.exitStatus, c.status) << c.why << "\n" << r.err;
        EXPECT_EQ(Written(), c.framesDrawn) << c.why;
        EXPECT_EQ(r.out, "") << c.why;
        EXPECT_EQ(r.err, c.status == 255 ? "^C\r\n" : "") << c.why;
    }
}

TEST_F(Headless, FramesArePixelExact) {
    const RunResult r = Run("92:esc", "0,1,2,45,90,91");
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    for (std::uint64_t n : {0, 1, 2, 45, 90, 91, 92}) ExpectFrame(n);
}

TEST_F(Headless, SmallAndOddScreensShowTheSamePartOfTheGlobe) {
    for (auto [w, h] : {std::pair{320, 200}, std::pair{641, 351}, std::pair{1, 1}}) {
        fs::remove_all(dir);
        fs::create_directory(dir);
        const RunResult r =
            Run("1:esc", "", {{"GLOBE_SIZE", std::to_string(w) + "x" + std::to_string(h)}});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        ExpectFrame(1, w, h);
    }
}

// The EGA's high-resolution mode: the globe centred at (319, 174), its top and bottom clipped.
TEST_F(Headless, AnEgaCardGivesA640x350Screen) {
    const RunResult r = Run("45:esc", "0,1", {{"GLOBE_CARD", "ega"}});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    for (std::uint64_t n : {0, 1, 45}) ExpectFrame(n, 640, 350);
}

TEST_F(Headless, FrameAngleWrapsAt65536) {
    const RunResult r = Run("65536:esc", "0,65535");
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    ExpectFrame(65535);
    ExpectFrame(65536);
    // After the wrap the tilt is 0 again (not 16), and phase 180 again: frame 0's picture.
    EXPECT_EQ(ReadPalettePng(Frame(65536)).pixels, ReadPalettePng(Frame(0)).pixels);
}

TEST_F(Headless, SignalsPlayTheBreakKey) {
    for (int sig : {SIGINT, SIGTERM}) {
        fs::remove_all(dir);
        fs::create_directory(dir);
        RunOptions options;
        options.env = {{"GLOBE_VIDEO", "headless"},
                       {"GLOBE_SNAPSHOT_DIR", dir},
                       {"GLOBE_SNAPSHOT_FRAMES", "3"}};
        options.whileRunning = [&](int pid) {
            ASSERT_TRUE(WaitForFile(Frame(3), 20));
            kill(pid, sig);
        };
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 255) << sig;
        EXPECT_EQ(r.err, "^C\r\n");
        const std::vector<std::uint64_t> written = Written();
        ASSERT_EQ(written.size(), 2u) << "frame 3 and the last frame";
        ExpectFrame(written.back());
    }
}

TEST_F(Headless, AnIgnoredSigintStaysIgnored) {
    RunOptions options;
    options.env = {{"GLOBE_VIDEO", "headless"},
                   {"GLOBE_SNAPSHOT_DIR", dir},
                   {"GLOBE_SNAPSHOT_FRAMES", "2,200"}};
    options.ignoreSigint = true;
    options.whileRunning = [&](int pid) {
        ASSERT_TRUE(WaitForFile(Frame(2), 20));
        kill(pid, SIGINT);
        ASSERT_TRUE(WaitForFile(Frame(200), 20)) << "still running after SIGINT";
        kill(pid, SIGTERM);
    };
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 255);
}

TEST(NoDisplay, TheReportGoesToTheTextScreenWithStatusZero) {
    RunOptions options;
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, kReport) << "no terminal: the text screen is standard error";
    EXPECT_EQ(r.out, "");
}

TEST(NoDisplay, TheReportReachesTheTerminalAndNotRedirectedOutput) {
    RunOptions options;
    options.withTerminal = true;
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.tty, kReport);
    EXPECT_EQ(r.out, "");
}

TEST(NoCard, EvenTheHeadlessScreenGivesTheReport) {
    RunOptions options;
    options.env = {{"GLOBE_CARD", "none"}, {"GLOBE_VIDEO", "headless"}};
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, kReport);
}

TEST(NoDisplay, ABreakTypedAheadCutsTheReportShort) {
    RunOptions options;
    options.env = {{"GLOBE_KEYS", "0:break"}};
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(r.err, "Grafikus hiba: Graphics hardware not detected\r\n^C\r\n");
}

TEST(Settings, BadSettingsStopBeforeAnythingIsShown) {
    const std::pair<std::map<std::string, std::string>, const char*> cases[] = {
        {{{"GLOBE_VIDEO", "cga"}}, "globe: GLOBE_VIDEO=cga"},
        {{{"GLOBE_VIDEO", "headless"}, {"GLOBE_SIZE", "100000x100000"}},
         "globe: GLOBE_SIZE=100000x100000"},
        {{{"GLOBE_VIDEO", "headless"}, {"GLOBE_KEYS", "1:esc,x"}}, "globe: GLOBE_KEYS: entry 'x'"},
        {{{"GLOBE_VIDEO", "headless"}, {"GLOBE_SNAPSHOT_DIR", "/proc/globe"}},
         "globe: GLOBE_SNAPSHOT_DIR=/proc/globe"},
        {{{"GLOBE_CARD", "cga"}},
         "globe: GLOBE_CARD=cga is not a graphics card; use ega, none or vga"},
        {{{"GLOBE_VIDEO", "headless"}, {"GLOBE_CARD", "ega"}, {"GLOBE_SIZE", "320x200"}},
         "globe: GLOBE_SIZE"},
    };
    for (const auto& [env, message] : cases) {
        RunOptions options;
        options.env = env;
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 2) << message;
        EXPECT_EQ(r.err.rfind(message, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
