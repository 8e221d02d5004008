// End-to-end tests of the real binary on the headless adapter: key scripts against frames drawn
// and exit statuses, the break key, the failure report, frames pixel for pixel, the angle wrap.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/gif_read.h"
#include "support/harness/process.h"
#include "support/harness/wait.h"
#include "support/harness/x11.h"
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
            ASSERT_TRUE(WaitForFile(Frame(3), kPatience));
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
        ASSERT_TRUE(WaitForFile(Frame(2), kPatience));
        kill(pid, SIGINT);
        ASSERT_TRUE(WaitForFile(Frame(200), kPatience)) << "still running after SIGINT";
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
        {{{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD_FRAMES", "1-2"}},
         "globe: GLOBE_RECORD_FRAMES needs GLOBE_RECORD"},
        {{{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD", "/proc/globe.gif"}},
         "globe: GLOBE_RECORD=/proc/globe.gif cannot be written"},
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

class Recording : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeTempDir("gif"); }
    void TearDown() override {
        if (!disk.empty() && std::system(("umount " + disk + " 2>/dev/null").c_str()) != 0) {
        }
        fs::remove_all(dir);
    }

    RunResult Run(std::map<std::string, std::string> env,
                  std::function<void(int)> whileRunning = {}, long fileSizeLimit = 0) {
        RunOptions options;
        options.env = std::move(env);
        options.env["GLOBE_VIDEO"] = "headless";
        if (options.env.count("GLOBE_RECORD") == 0) options.env["GLOBE_RECORD"] = File();
        options.whileRunning = std::move(whileRunning);
        options.fileSizeLimit = fileSizeLimit;
        return RunGlobe(options);
    }
    std::string File() const { return dir + "/run.gif"; }

    // The file holds frames first, first + 1, ... exactly as drawn: every pixel in its default
    // colour, 2/100 s a frame, looping forever. Returns how many frames it holds.
    std::size_t ExpectFrames(std::uint64_t first, const std::string& path = "") const {
        const Animation a = ReadAnimation(path.empty() ? File() : path);
        EXPECT_TRUE(a.ok) << a.error;
        if (!a.ok) return 0;
        EXPECT_EQ(a.width, 640);
        EXPECT_EQ(a.height, 480);
        EXPECT_TRUE(a.loopsForever);
        // The file's table: the default colours from the first (frames that use others carry
        // all 16 as their own, which the frames' comparison below checks).
        EXPECT_GE(a.paletteRgb.size(), 24u);
        for (int i = 0; i < 16 && 3 * i + 2 < static_cast<int>(a.paletteRgb.size()); ++i)
            EXPECT_EQ(
                (std::tuple{a.paletteRgb[3 * i], a.paletteRgb[3 * i + 1], a.paletteRgb[3 * i + 2]}),
                (std::tuple{kPalette[i][0], kPalette[i][1], kPalette[i][2]}))
                << "palette entry " << i;
        for (std::size_t k = 0; k < a.frames.size(); ++k) {
            EXPECT_EQ(a.delays[k], 2) << "frame " << first + k;
            EXPECT_EQ(a.frames[k], ReferenceFrame(first + k, 640, 480)) << "frame " << first + k;
        }
        return a.frames.size();
    }

    // Decodes the animated PNG at `path` with Debian's Pillow and compares its `frames` frames
    // (0: however many, at least 50) with the snapshots frame-N.png in the test's folder: "ok\n",
    // or what differs.
    std::string ApngAsSnapshots(const std::string& path, int frames) const {
        const std::string script =
            "import sys\n"
            "from PIL import Image, ImageSequence\n"
            "im = Image.open(sys.argv[1])\n"
            "want = int(sys.argv[3])\n"
            "assert im.format == 'PNG' and (im.n_frames == want if want else im.n_frames >= 50), "
            "im.n_frames\n"
            "for k, f in enumerate(ImageSequence.Iterator(im)):\n"
            "    ref = Image.open(sys.argv[2] + '/frame-%06d.png' % k).convert('RGB')\n"
            "    assert f.convert('RGB').tobytes() == ref.tobytes(), 'frame %d differs' % k\n"
            "    assert abs(f.info['duration'] - 1000 / 60) < 0.01, f.info['duration']\n"
            "print('ok')\n";
        return PythonCheck("check.py", script, path + " " + dir + " " + std::to_string(frames));
    }

    // The same with libpng's APNG reader, Debian's apngdis: each frame it writes whole
    // (NAME01.png, ...) against the snapshots.
    std::string ApngdisAsSnapshots(const std::string& path, int frames) const {
        const std::string script =
            "import sys\n"
            "from PIL import Image\n"
            "for k in range(int(sys.argv[2])):\n"
            "    got = Image.open(sys.argv[1] + '/dis%02d.png' % (k + 1)).convert('RGB')\n"
            "    ref = Image.open(sys.argv[1] + '/frame-%06d.png' % k).convert('RGB')\n"
            "    assert got.tobytes() == ref.tobytes(), 'frame %d differs' % k\n"
            "print('ok')\n";
        return PythonCheck("dis.py", script, dir + " " + std::to_string(frames),
                           "cd " + dir + " && /usr/bin/apngdis " + path + " dis >/dev/null && ");
    }

    // The same with Debian's ffmpeg, every frame as 24-bit pixels (read as they come, not
    // kept), as a video made from the recording would start.
    std::string FfmpegAsSnapshots(const std::string& path, int frames) const {
        const std::string script =
            "import subprocess, sys\n"
            "from PIL import Image\n"
            "ff = subprocess.Popen(['/usr/bin/ffmpeg', '-nostdin', '-v', 'error', '-i', "
            "sys.argv[1], '-fps_mode', 'passthrough', '-f', 'rawvideo', '-pix_fmt', 'rgb24', "
            "'-'], stdout=subprocess.PIPE)\n"
            "size, k = 640 * 480 * 3, 0\n"
            "while frame := ff.stdout.read(size):\n"
            "    assert len(frame) == size, 'frame %d cut short' % k\n"
            "    ref = Image.open(sys.argv[2] + '/frame-%06d.png' % k).convert('RGB')\n"
            "    assert frame == ref.tobytes(), 'frame %d differs' % k\n"
            "    k += 1\n"
            "assert ff.wait() == 0, 'ffmpeg failed'\n"
            "want = int(sys.argv[3])\n"
            "assert k == want if want else k >= 50, k\n"
            "print('ok')\n";
        return PythonCheck("ffmpeg.py", script, path + " " + dir + " " + std::to_string(frames));
    }

    // `script` written to `name` in the test's folder and run by Debian's python3 with `args`,
    // after the shell command `before` (if any, ending in "&& "): what it printed, errors too.
    std::string PythonCheck(const std::string& name, const std::string& script,
                            const std::string& args, const std::string& before = "") const {
        std::ofstream(dir + "/" + name) << script;
        return ShellOutput(before + "/usr/bin/python3 " + dir + "/" + name + " " + args + " 2>&1");
    }

    static constexpr int kPalette[16][3] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    std::string dir, disk;
};

TEST_F(Recording, EveryFrameOfARunAsDrawn) {
    const RunResult r = Run({{"GLOBE_KEYS", "10:esc"}});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ExpectFrames(0), 11u);
}

TEST_F(Recording, TheBreakKeepsItsLastFrame) {
    const RunResult r = Run({{"GLOBE_KEYS", "5:break"}});
    ASSERT_EQ(r.exitStatus, 255) << r.err;
    EXPECT_EQ(r.err, "^C\r\n");
    EXPECT_EQ(ExpectFrames(0), 6u);
}

// The recording is written beside its name and appears there whole when the run ends.
TEST_F(Recording, SigtermLeavesACompleteFile) {
    const std::string partial = File() + ".partial";
    bool early = false;
    const RunResult r = Run({}, [&](int pid) {
        WaitUntil(
            kPatience, [&] { return fs::exists(partial) && fs::file_size(partial) > 100000; },
            std::chrono::milliseconds(5));
        early = fs::exists(File());
        kill(pid, SIGTERM);
    });
    ASSERT_EQ(r.exitStatus, 255) << r.err;
    EXPECT_FALSE(early) << "the name held a recording not yet whole";
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_GT(ExpectFrames(0), 5u);
}

TEST_F(Recording, AFrameRangeAndTheAngleWrap) {
    RunResult r = Run({{"GLOBE_KEYS", "10:esc"}, {"GLOBE_RECORD_FRAMES", "3-6"}});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ExpectFrames(3), 4u);
    r = Run({{"GLOBE_KEYS", "65537:esc"}, {"GLOBE_RECORD_FRAMES", "65534-65600"}});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ExpectFrames(65534), 4u) << "the last frame, 65537, is the run's last";
}

// An animated PNG: every frame as drawn, each shown exactly 1/60 s (its frame controls say
// 1/60), decoded back by Debian's Pillow, libpng's apngdis and ffmpeg and compared with
// snapshots of the same run.
TEST_F(Recording, AnAnimatedPngAtSixtyFramesASecond) {
    const std::string path = dir + "/run.png";
    const RunResult r = Run({{"GLOBE_KEYS", "10:esc"},
                             {"GLOBE_RECORD", path},
                             {"GLOBE_SNAPSHOT_DIR", dir},
                             {"GLOBE_SNAPSHOT_FRAMES", "0-10"}});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    // Every frame control's delay, read from the chunks.
    const std::string bytes = ReadAll(path);
    int controls = 0;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        auto u32 = [&](std::size_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 24 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 8 |
                   static_cast<unsigned char>(bytes[i + 3]);
        };
        const std::uint32_t length = u32(at);
        if (bytes.compare(at + 4, 4, "fcTL") == 0) {
            ++controls;
            const int num = static_cast<unsigned char>(bytes[at + 28]) << 8 |
                            static_cast<unsigned char>(bytes[at + 29]);
            const int den = static_cast<unsigned char>(bytes[at + 30]) << 8 |
                            static_cast<unsigned char>(bytes[at + 31]);
            EXPECT_EQ(num * 60, den) << "frame " << controls - 1 << ": " << num << "/" << den;
        }
        at += 12 + length;
    }
    EXPECT_EQ(controls, 11);
    EXPECT_EQ(bytes[24], 8) << "the bits a pixel of a headless recording";
    EXPECT_EQ(ApngAsSnapshots(path, 11), "ok\n");
    EXPECT_EQ(ApngdisAsSnapshots(path, 11), "ok\n");
    EXPECT_EQ(FfmpegAsSnapshots(path, 11), "ok\n");
}

// A window's recording keeps pace, so it is written in the quicker layout (4 bits a pixel, every
// frame's rectangle from x = 0, which ffmpeg places right): every frame still as drawn in
// every decoder.
TEST_F(Recording, AWindowsAnimatedPngDecodesEverywhere) {
    XServer own("800x600x24");
    ASSERT_TRUE(own.Running());
    const std::string path = dir + "/window.png";
    RunOptions options;
    options.env = {{"DISPLAY", own.Name()},
                   {"GLOBE_KEYS", "60:esc"},
                   {"GLOBE_RECORD", path},
                   {"GLOBE_SNAPSHOT_DIR", dir},
                   {"GLOBE_SNAPSHOT_FRAMES", "0-60"}};
    const RunResult r = RunGlobe(options);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::string bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 25u);
    EXPECT_EQ(bytes[24], 4) << "the bits a pixel of a recording that keeps pace";
    EXPECT_EQ(ApngAsSnapshots(path, 61), "ok\n");
    EXPECT_EQ(ApngdisAsSnapshots(path, 61), "ok\n");
    EXPECT_EQ(FfmpegAsSnapshots(path, 61), "ok\n");
}

// A break signal ends the run within the host's few seconds however far behind the encoders
// are: the frames they have not got to are written as packed, and every frame is still as drawn.
TEST_F(Recording, AnAnimatedPngEndedByASignalWhileItsEncodersAreBehind) {
    const std::string path = dir + "/run.png";
    // Unpaced on one processor (one encoder), the run draws hundreds of frames ahead of what
    // can be compressed for size: had they to be, the host's deadline would end it by the
    // signal, with no file.
    RunOptions options;
    options.program = {"/usr/bin/taskset", "-c", "0", GLOBE_BINARY};
    options.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD", path}};
    options.whileRunning = [&](int pid) {
        const std::string partial = path + ".partial";
        WaitUntil(
            kPatience, [&] { return fs::exists(partial) && fs::file_size(partial) > 40000; },
            std::chrono::milliseconds(5));
        kill(pid, SIGTERM);
    };
    const RunResult r = RunGlobe(options);
    ASSERT_EQ(r.exitStatus, 255) << r.err;
    const RunResult snapshots = Run({{"GLOBE_KEYS", "999:esc"},
                                     {"GLOBE_SNAPSHOT_DIR", dir},
                                     {"GLOBE_SNAPSHOT_FRAMES", "0-999"}});
    ASSERT_EQ(snapshots.exitStatus, 0) << snapshots.err;
    EXPECT_EQ(ApngAsSnapshots(path, 0), "ok\n");
    EXPECT_EQ(FfmpegAsSnapshots(path, 0), "ok\n");
}

TEST(Settings, ARecordingOfAnotherKindIsRefused) {
    RunOptions options;
    options.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD", "run.bmp"}};
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "globe: GLOBE_RECORD=run.bmp does not end in .gif, .png or .apng\n");
}

// The README's picture is what the README's command for it makes today.
TEST(Readme, TheTurnShownIsWhatItsCommandMakes) {
    const std::string dir = MakeTempDir("readme");
    RunOptions options;
    options.env = {{"GLOBE_VIDEO", "headless"},
                   {"GLOBE_KEYS", "359:esc"},
                   {"GLOBE_RECORD", dir + "/globe.gif"}};
    ASSERT_EQ(RunGlobe(options).exitStatus, 0);
    EXPECT_TRUE(ReadAll(dir + "/globe.gif") == ReadAll(GLOBE_SOURCE_DIR "/docs/globe.gif"))
        << "docs/globe.gif is stale: make it again with the README's command";
    fs::remove_all(dir);
}

// The metainfo's screenshot of the demo is frame 30, as the README's command for it makes it.
TEST(Readme, TheScreenshotIsWhatItsCommandMakes) {
    const std::string dir = MakeTempDir("readme-png");
    RunOptions options;
    options.env = {{"GLOBE_VIDEO", "headless"},
                   {"GLOBE_KEYS", "30:esc"},
                   {"GLOBE_SNAPSHOT_DIR", dir},
                   {"GLOBE_SNAPSHOT_FRAMES", "30"}};
    ASSERT_EQ(RunGlobe(options).exitStatus, 0);
    EXPECT_TRUE(ReadAll(dir + "/frame-000030.png") == ReadAll(GLOBE_SOURCE_DIR "/docs/globe.png"))
        << "docs/globe.png is stale: make it again with the README's command";
    fs::remove_all(dir);
}

// A list that none of the frames drawn is on: no file (a GIF without an image is refused by
// decoders), one line saying so, and the run ends as it would have.
TEST_F(Recording, NoFrameListedWritesNoFile) {
    const RunResult r = Run({{"GLOBE_KEYS", "50:esc"}, {"GLOBE_RECORD_FRAMES", "100-200"}});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "globe: GLOBE_RECORD_FRAMES=100-200 lists none of the 51 frames drawn: " +
                         File() + " not written\n");
    EXPECT_FALSE(fs::exists(File()));
}

// A full disk: a tiny tmpfs where the machine lets us mount one, else a file size limit.
TEST_F(Recording, AFullDiskEndsWithStatusThreeAndAValidFile) {
    disk = dir + "/disk";
    fs::create_directory(disk);
    long limit = 0;
    if (std::system(("mount -t tmpfs -o size=64k tmpfs " + disk + " 2>/dev/null").c_str()) != 0) {
        disk.clear();
        limit = 64 * 1024;
    }
    const std::string path = dir + "/disk/run.gif";
    const RunResult r = Run({{"GLOBE_RECORD", path}, {"GLOBE_KEYS", "3000:esc"}}, {}, limit);
    EXPECT_EQ(r.exitStatus, 3) << r.err;
    EXPECT_EQ(r.err.rfind("globe: record: cannot write " + path + ": ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "reported once: " << r.err;
    EXPECT_GE(ExpectFrames(0, path), 1u) << "what was written is a valid GIF";
}

}  // namespace
