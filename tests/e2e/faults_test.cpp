// Fault injection on the real binary: the X server killed at moments through start-up and
// running, standard descriptors closed at start, standard error on a dead pipe, a full disk
// under the snapshots, a link at a frame's name, and a soak of three angle wraps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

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

const std::string kReport =
    "Grafikus hiba: Graphics hardware not detected\r\nprogram kil\xC3\xA9p\r\n";
const std::string kLost = "globe: the display went away (connection to the X server lost)\n";

// A display that is there but refuses the program, or one named that cannot be reached: the
// libraries that look for it complain on standard error, but a start that fails shows the
// report alone, on the terminal and without one.
TEST(FailedStart, WritesOnlyTheReport) {
    const std::string dir = MakeTempDir("refused");
    XServer refusing("640x480x24", dir + "/cookie");
    ASSERT_TRUE(refusing.Running()) << "Xvfb with an authority file did not start";
    const struct {
        const char* name;
        std::map<std::string, std::string> env;
    } cases[] = {
        {"X server refuses", {{"DISPLAY", refusing.Name()}, {"XAUTHORITY", "/nonexistent"}}},
        {"Wayland without XDG_RUNTIME_DIR", {{"WAYLAND_DISPLAY", "wayland-0"}}},
        {"both",
         {{"DISPLAY", refusing.Name()},
          {"XAUTHORITY", "/nonexistent"},
          {"WAYLAND_DISPLAY", "wayland-0"}}},
    };
    for (const auto& c : cases) {
        for (const bool terminal : {false, true}) {
            RunOptions options;
            options.env = c.env;
            options.withTerminal = terminal;
            const RunResult r = RunGlobe(options);
            EXPECT_EQ(r.exitStatus, 0) << c.name;
            EXPECT_EQ(terminal ? r.tty : r.err, kReport)
                << c.name << (terminal ? ", terminal" : "");
            if (terminal) {
                EXPECT_EQ(r.err, "") << c.name << ": nothing else on standard error";
            }
            EXPECT_EQ(r.out, "") << c.name;
        }
    }
    fs::remove_all(dir);
}

// What a terminal shows of `bytes`, line by line: a carriage return goes back to the line's
// start, where what follows is written over what was there.
std::vector<std::string> ScreenLines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (column < line.size())
                line[column] = c;
            else
                line += c;
            ++column;
        }
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// An X display that takes connections and never answers: a socket listening at the first free
// display number from `first`, gone with the fixture.
struct SilentDisplay {
    std::string path, name;
    int fd = -1;
    explicit SilentDisplay(int first) {
        fs::create_directories("/tmp/.X11-unix");
        int n = first;
        while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
        path = "/tmp/.X11-unix/X" + std::to_string(n);
        name = ":" + std::to_string(n);
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd, 8) != 0)
            Close();
    }
    ~SilentDisplay() {
        Close();
        fs::remove(path);
    }
    bool Listening() const { return fd >= 0; }
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

// Ctrl+C typed on the terminal while the start waits on a display that takes the connection
// and never answers, which then goes (as a server in the same foreground job would on that
// Ctrl+C): the terminal echoes "^C" at once; the report then covers that echo and the break's
// "^C" follows it, as when the signal comes by other means.
TEST(FailedStart, CtrlCTypedWhileTheDisplayNeverAnswersComesAfterTheReport) {
    SilentDisplay silent(500 + getpid() % 200);
    ASSERT_TRUE(silent.Listening()) << silent.path;
    RunOptions options;
    options.env = {{"DISPLAY", silent.name}};
    options.withTerminal = true;
    options.cookedTerminal = true;
    options.typed = {{0.5, "\x03"}};
    options.timeoutSeconds = 20;
    std::thread goes([&] {
        pollfd waiting{silent.fd, POLLIN, 0};
        const int connection =
            poll(&waiting, 1, 5000) == 1 ? accept(silent.fd, nullptr, nullptr) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        if (connection >= 0) close(connection);
        silent.Close();
    });
    const RunResult r = RunGlobe(options);
    goes.join();
    EXPECT_EQ(r.exitStatus, 255) << r.tty;
    EXPECT_EQ(ScreenLines(r.tty),
              (std::vector<std::string>{"Grafikus hiba: Graphics hardware not detected", "^C"}))
        << ::testing::PrintToString(r.tty);
}

// The CPU path on every depth a display may have (VNC desktops are often 16-bit), read back
// from the window; and with no GL driver at all, automatic presenting still draws on the CPU,
// while GL asked for by name is a failed start with one line and the report, never Xlib's own
// exit with status 1.
TEST(DisplayDepths, TheCpuPathOnEachAndNoGlIsAFailedStart) {
    for (const int depth : {16, 24, 30}) {
        XServer screen(("1600x1200x" + std::to_string(depth)).c_str());
        ASSERT_TRUE(screen.Running()) << depth << "-bit Xvfb did not start";
        for (const char* present : {"cpu", "auto"}) {
            RunOptions options;
            options.env = {{"DISPLAY", screen.Name()},
                           {"GLOBE_PRESENT", present},
                           {"LIBGL_DRIVERS_PATH", "/nonexistent"}};
            options.timeoutSeconds = 30;
            long frame = -1;
            std::string why;
            options.whileRunning = [&](int pid) {
                const unsigned long w = screen.WaitForPicture("globe", kPatience, pid);
                if (w != 0) {
                    const StillShown shown =
                        StillFrame(ShotsOf(screen, w), {.tolerance = depth == 16 ? 8 : 0});
                    frame = shown.frame;
                    why = shown.why;
                }
                if (w == 0 || !screen.Keys(w, "Escape")) kill(pid, SIGKILL);
            };
            const RunResult r = RunGlobe(options);
            EXPECT_EQ(r.exitStatus, 0) << depth << "-bit, " << present << ": " << r.err;
            EXPECT_GE(frame, 0) << depth << "-bit, " << present << ": " << why;
        }
        RunOptions gl;
        gl.env = {{"DISPLAY", screen.Name()},
                  {"GLOBE_PRESENT", "gpu"},
                  {"LIBGL_DRIVERS_PATH", "/nonexistent"}};
        const RunResult r = RunGlobe(gl);
        EXPECT_EQ(r.exitStatus, 0) << depth << "-bit, gpu without GL";
        EXPECT_EQ(r.err,
                  "globe: GLOBE_PRESENT=gpu: the window cannot show frames that way on "
                  "this display\n" +
                      kReport)
            << depth << "-bit";
    }
}

// An 8-bit screen (Xvfb's has a colour map): SDL makes no window on its own visual, and the
// DirectColor one beside it shows wrong colours, so the window says why it does not start and
// the report follows; --video list says the same.
TEST(DisplayDepths, EightBitsWithAColourMapSayWhy) {
    XServer screen("1024x768x8");
    ASSERT_TRUE(screen.Running());
    const std::string why =
        "the display is 8-bit with a colour map, on which the window cannot show the 16 colours "
        "exactly: it needs 15 bits or more";
    RunOptions options;
    options.env = {{"DISPLAY", screen.Name()}};
    RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "globe: " + why + "\n" + kReport);
    options.args = {"--video", "list"};
    r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.out.find("window     cannot start: " + why + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

std::string FrameName(std::uint64_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(n));
    return name;
}

// A folder with little room: a 64 KB tmpfs where the machine lets us mount one; the tests set
// a file size limit for the run when it cannot, which fails writes the same way.
struct SmallDisk {
    std::string dir;
    bool mounted = false;
    explicit SmallDisk(const std::string& parent, const char* size = "64k")
        : dir(parent + "/disk") {
        fs::create_directories(dir);
        mounted = std::system(("mount -t tmpfs -o size=" + std::string(size) + " tmpfs " + dir +
                               " 2>/dev/null")
                                  .c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted && std::system(("umount " + dir).c_str()) != 0) {
        }
    }
    // Takes every byte left, so the next write fails.
    void Fill() const {
        std::ofstream fill(dir + "/fill", std::ios::binary);
        const std::string block(4096, '\0');
        for (int i = 0; i < 1024 && fill.write(block.data(), block.size()).flush(); ++i) {
        }
    }
};

class Faults : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeTempDir("faults"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

// At any moment the X server goes, the program ends with status 4 and its own line — or, killed
// before the program reached it, finds no display and writes the report. Never a crash, never
// Xlib's own exit. Killed 5 ms later each time, until 20 kills have come after the program
// reached the display (on a busy machine its start takes longer).
TEST_F(Faults, TheXServerKilledAtAnyMoment) {
    int lostCount = 0;
    for (int attempt = 0; attempt < 40 || (lostCount < 20 && attempt < 400); ++attempt) {
        const int delayMs = attempt * 5;  // 0 to 200 ms after start, later if need be
        XServer server("800x600x24");
        ASSERT_TRUE(server.Running());
        RunOptions options;
        // Both ways of presenting: the GPU path's GL driver is where a dying server crashed it.
        options.env = {{"DISPLAY", server.Name()},
                       {"GLOBE_VIDEO", "window"},
                       {"GLOBE_PRESENT", attempt % 2 == 0 ? "gpu" : "cpu"}};
        options.timeoutSeconds = 20;
        options.whileRunning = [&](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            server.Kill();
        };
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.signal, 0) << "crashed at " << delayMs << " ms";
        const bool lost = r.exitStatus == 4 && r.err == kLost;
        const bool neverReached = r.exitStatus == 0 && r.err == kReport;
        EXPECT_TRUE(lost || neverReached)
            << "killed at " << delayMs << " ms: status " << r.exitStatus << ", " << r.err;
        lostCount += lost;
    }
    EXPECT_GE(lostCount, 20) << "kills that came after the program reached the display";
}

TEST_F(Faults, ClosedStandardDescriptorsTakeNothingOver) {
    for (int fd : {0, 1, 2}) {
        const std::string keys = dir + "/keys-" + std::to_string(fd);
        RunOptions options;
        options.closedFds = {fd};
        options.env = {
            {"GLOBE_VIDEO", "headless"}, {"GLOBE_KEYLOG", keys}, {"GLOBE_KEYS", "0:a,1:b,2:esc"}};
        RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 0) << fd;
        EXPECT_EQ(ReadAll(keys), "97\n98\n27\n") << "fd " << fd;

        // No display: the report goes to the text screen, never into the key log.
        fs::remove(keys);
        options.env = {{"GLOBE_KEYLOG", keys}};
        r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 0) << fd;
        EXPECT_EQ(ReadAll(keys), "") << "fd " << fd;
        if (fd != 2) {
            EXPECT_EQ(r.err, kReport) << "fd " << fd;
        }
    }
}

TEST_F(Faults, ClosedStandardErrorInTheWindowWithPrtScAndKeyLog) {
    XServer server;
    ASSERT_TRUE(server.Running());
    RunOptions options;
    options.closedFds = {2};
    options.workingDir = dir;
    options.timeoutSeconds = 20;
    options.env = {{"DISPLAY", server.Name()}, {"GLOBE_KEYLOG", dir + "/keys"}};
    options.whileRunning = [&](int pid) {
        const unsigned long w = WindowOrEnd(server, "globe", pid);
        if (w == 0) return;
        EXPECT_TRUE(server.Keys(w, "Print"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(server.Keys(w, "a Escape"));
    };
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0) << "ended by Esc, not hung";
    EXPECT_EQ(ReadAll(dir + "/keys"), "97\n27\n");
    EXPECT_TRUE(ReadPalettePng(dir + "/globe-0001.png").ok);
}

TEST_F(Faults, StandardErrorOnADeadPipe) {
    RunOptions options;
    options.stderrToDeadPipe = true;
    options.env = {{"GLOBE_VIDEO", "bogus"}};
    RunResult r = RunGlobe(options);
    EXPECT_EQ(r.signal, 0) << "not killed by SIGPIPE";
    EXPECT_EQ(r.exitStatus, 2);

    XServer server;
    ASSERT_TRUE(server.Running());
    options.env = {{"DISPLAY", server.Name()}};
    options.workingDir = dir;
    options.whileRunning = [&](int pid) {
        const unsigned long w = WindowOrEnd(server, "globe", pid);
        if (w == 0) return;
        EXPECT_TRUE(server.Keys(w, "Print"));  // "screen saved as ..." goes nowhere
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(server.Keys(w, "Escape"));
    };
    r = RunGlobe(options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitStatus, 0) << "the run goes on after a diagnostic that could not be written";
}

// Every listed frame until the disk is full, then one line with the system's reason and
// status 3; what was written is whole, and no partial file is left behind.
TEST_F(Faults, SnapshotsOnAFullDisk) {
    const SmallDisk disk(dir);
    RunOptions options;
    // Without a tmpfs a size limit stands in: it stops the first file rather than the nth.
    options.fileSizeLimit = disk.mounted ? 0 : 100;
    options.env = {{"GLOBE_VIDEO", "headless"},
                   {"GLOBE_SNAPSHOT_DIR", disk.dir},
                   {"GLOBE_SNAPSHOT_FRAMES", "0-5000"},
                   {"GLOBE_KEYS", "5000:esc"}};
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 3) << r.err;
    const std::string reason = disk.mounted ? "No space left on device" : "File too large";
    EXPECT_EQ(r.err.rfind("globe: snapshot: cannot write " + disk.dir + "/frame-", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(": " + reason + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    int whole = 0;
    for (const auto& e : fs::directory_iterator(disk.dir)) {
        const std::string name = e.path().filename();
        ASSERT_EQ(name.find(".partial"), std::string::npos) << name;
        const IndexedImage image = ReadPalettePng(e.path());
        ASSERT_TRUE(image.ok) << name;
        EXPECT_EQ(image.pixels, ReferenceFrame(std::stoull(name.substr(6)), 640, 480)) << name;
        ++whole;
    }
    EXPECT_TRUE(whole >= 1 || !disk.mounted) << "frames were written before the disk filled";
}

// The last frame cannot be written at all: on the Esc path status 3 with the system's reason;
// on the break path the break keeps 255 and the failure has its own line before "^C".
TEST_F(Faults, AFailedLastSnapshotOnEachWayOut) {
    const SmallDisk disk(dir);
    if (disk.mounted) disk.Fill();
    const std::string reason = disk.mounted ? "No space left on device" : "File too large";
    RunOptions options;
    options.fileSizeLimit = disk.mounted ? 0 : 100;
    options.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_SNAPSHOT_DIR", disk.dir}};
    options.env["GLOBE_KEYS"] = "0:esc";
    RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.err,
              "globe: snapshot: cannot write " + disk.dir + "/frame-000000.png: " + reason + "\n");
    options.env["GLOBE_KEYS"] = "0:break";
    r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(r.err, "globe: snapshot: cannot write " + disk.dir + "/frame-000000.png: " + reason +
                         "\n^C\r\n");
}

TEST_F(Faults, ALinkAtAFrameNameIsReplacedNotFollowed) {
    const std::string target = dir + "/precious";
    {
        std::ofstream out(target);
        out << "precious";
    }
    fs::create_directory(dir + "/snaps");
    fs::create_symlink(target, dir + "/snaps/" + FrameName(0));
    RunOptions options;
    options.env = {{"GLOBE_VIDEO", "headless"},
                   {"GLOBE_SNAPSHOT_DIR", dir + "/snaps"},
                   {"GLOBE_KEYS", "0:esc"}};
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadAll(target), "precious");
    EXPECT_FALSE(fs::is_symlink(dir + "/snaps/" + FrameName(0)));
    const IndexedImage image = ReadPalettePng(dir + "/snaps/" + FrameName(0));
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.pixels, ReferenceFrame(0, 640, 480));
}

// 200,000 frames, three wraps of the frame angle: memory stays where a short run has it, and
// the last frame is still exact.
TEST_F(Faults, SoakOfThreeAngleWraps) {
    RunOptions options;
    options.timeoutSeconds = 120;
    // Both runs write their last frame, so the PNG writer's own buffers count in both.
    fs::create_directory(dir + "/short");
    options.env = {{"GLOBE_VIDEO", "headless"},
                   {"GLOBE_KEYS", "1999:esc"},
                   {"GLOBE_SNAPSHOT_DIR", dir + "/short"}};
    const RunResult shortRun = RunGlobe(options);
    ASSERT_EQ(shortRun.exitStatus, 0);
    options.env = {
        {"GLOBE_VIDEO", "headless"}, {"GLOBE_KEYS", "199999:esc"}, {"GLOBE_SNAPSHOT_DIR", dir}};
    const RunResult soak = RunGlobe(options);
    ASSERT_EQ(soak.exitStatus, 0) << soak.err;
    EXPECT_LT(soak.peakMb, shortRun.peakMb + 1.0) << "peak memory grows with the frames";
    const IndexedImage last = ReadPalettePng(dir + "/" + FrameName(199999));
    ASSERT_TRUE(last.ok);
    EXPECT_EQ(last.pixels, ReferenceFrame(199999, 640, 480));
}

// ---- What a run leaves at the names it writes, however it ends ----

// Whether `path` holds a whole animated PNG: chunks to IEND, as many frame controls as its
// animation control counts.
bool WholeApng(const std::string& path, std::uint32_t& frames) {
    const std::string b = ReadAll(path);
    auto u32 = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[i + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[i + 2])) << 8 |
               static_cast<unsigned char>(b[i + 3]);
    };
    std::uint32_t counted = 0, controls = 0;
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::size_t next = at + 12 + u32(at);
        if (next > b.size()) return false;
        if (b.compare(at + 4, 4, "acTL") == 0) counted = u32(at + 8);
        if (b.compare(at + 4, 4, "fcTL") == 0) ++controls;
        if (b.compare(at + 4, 4, "IEND") == 0) {
            frames = controls;
            return next == b.size() && controls == counted && controls > 0;
        }
        at = next;
    }
    return false;
}

class Outputs : public Faults {
  protected:
    // A file of the user's at `name` in the test's folder.
    std::string Existing(const std::string& name, const std::string& text = "the user's") const {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Waits for a file to pass `bytes`.
    static void WaitForSize(const std::string& path, std::uintmax_t bytes) {
        std::error_code ec;
        WaitUntil(
            kPatience, [&] { return fs::exists(path) && fs::file_size(path, ec) > bytes; },
            std::chrono::milliseconds(5));
    }
    std::vector<std::string> Partials() const {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path().string().find(".partial") != std::string::npos)
                found.push_back(e.path().filename());
        return found;
    }
};

// A run that fails to start, records none of its frames or is killed leaves the user's file
// as it was, and says so where it could.
TEST_F(Outputs, ANameKeepsWhatItHeldUntilTheNewFileIsWhole) {
    const std::string gif = Existing("old.gif"), keys = Existing("old.keys");
    const struct {
        const char* name;
        std::map<std::string, std::string> env;
        bool kill;
        std::string line;  // what stderr holds
    } cases[] = {
        {"graphics never starts",
         {{"GLOBE_CARD", "none"}},
         false,
         "globe: record: graphics did not start: " + gif + " not written\n"},
        {"no frame listed is drawn",
         {{"GLOBE_RECORD_FRAMES", "100-200"}, {"GLOBE_KEYS", "3:esc"}},
         false,
         "globe: GLOBE_RECORD_FRAMES=100-200 lists none of the 4 frames drawn: " + gif +
             " not written\n"},
        {"killed", {}, true, ""},
    };
    for (const auto& c : cases) {
        Existing("old.gif");
        Existing("old.keys");
        RunOptions options;
        options.env = c.env;
        options.env["GLOBE_VIDEO"] = "headless";
        options.env["GLOBE_RECORD"] = gif;
        options.env["GLOBE_KEYLOG"] = keys;
        if (c.kill) {
            options.env["GLOBE_KEYS"] = "0:a";
            options.whileRunning = [&](int pid) {
                WaitForSize(gif + ".partial", 200000);
                kill(pid, SIGKILL);
            };
        }
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(ReadAll(gif), "the user's") << c.name;
        // A key log is whole at the end of a run that read a key (that Esc); one that read none
        // leaves the name alone too.
        EXPECT_EQ(ReadAll(keys), c.env.count("GLOBE_KEYS") && !c.kill ? "27\n" : "the user's")
            << c.name;
        if (!c.kill) {
            EXPECT_EQ(r.exitStatus, 0) << c.name;
            EXPECT_NE(r.err.find(c.line), std::string::npos) << c.name << ": " << r.err;
            EXPECT_EQ(Partials(), std::vector<std::string>{}) << c.name;
        }
    }
}

// A link at an output's name is replaced by the new file; its target, read-only or not, is
// never written.
TEST_F(Outputs, ALinkAtTheNameIsReplacedNotWrittenThrough) {
    const std::string target = Existing("precious", "precious");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    for (const char* name : {"run.gif", "run.png", "keys"})
        fs::create_symlink(target, dir + "/" + name);
    for (const char* record : {"run.gif", "run.png"}) {
        RunOptions options;
        options.env = {{"GLOBE_VIDEO", "headless"},
                       {"GLOBE_KEYS", "4:esc"},
                       {"GLOBE_RECORD", dir + "/" + record},
                       {"GLOBE_KEYLOG", dir + "/keys"}};
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_FALSE(fs::is_symlink(dir + "/" + record)) << record;
    }
    EXPECT_EQ(ReadAll(target), "precious");
    EXPECT_EQ(ReadAnimation(dir + "/run.gif").frames.size(), 5u);
    std::uint32_t frames = 0;
    EXPECT_TRUE(WholeApng(dir + "/run.png", frames));
    EXPECT_EQ(frames, 5u);
    EXPECT_FALSE(fs::is_symlink(dir + "/keys"));
    EXPECT_EQ(ReadAll(dir + "/keys"), "27\n");
}

// Two runs recording to one name at once: each writes a file of its own, and the one that ends
// last is what the name holds, whole.
TEST_F(Outputs, TwoRunsToOneNameEachLeaveAWholeFile) {
    const std::string gif = dir + "/both.gif";
    RunOptions longer;
    longer.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_KEYS", "400:esc"}, {"GLOBE_RECORD", gif}};
    RunResult shorter;
    longer.whileRunning = [&](int) {
        RunOptions options = longer;
        options.whileRunning = {};
        options.env["GLOBE_KEYS"] = "5:esc";
        shorter = RunGlobe(options);
    };
    const RunResult r = RunGlobe(longer);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(shorter.exitStatus, 0) << shorter.err;
    const Animation a = ReadAnimation(gif);
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(a.frames.size(), 401u) << "the run that ended last wins";
    EXPECT_EQ(a.frames.back(), ReferenceFrame(400, 640, 480));
    EXPECT_EQ(Partials(), std::vector<std::string>{});
}

// One file cannot be two of a run's outputs, nor a FIFO or device a recording would replace;
// each is refused at the start with status 2, and nothing is left behind.
TEST_F(Outputs, ANameThatCannotBeWrittenWholeIsRefusedAtTheStart) {
    fs::create_directory(dir + "/snaps");
    mkfifo((dir + "/fifo.gif").c_str(), 0600);
    mkfifo((dir + "/unread").c_str(), 0600);
    const std::string snaps = dir + "/snaps";
    const struct {
        std::map<std::string, std::string> env;
        std::string line;
    } cases[] = {
        {{{"GLOBE_RECORD", dir + "/same.gif"}, {"GLOBE_KEYLOG", dir + "/./same.gif"}},
         "globe: GLOBE_RECORD=" + dir + "/same.gif is also where GLOBE_KEYLOG=" + dir +
             "/./same.gif writes: one file cannot be both\n"},
        {{{"GLOBE_RECORD", snaps + "/frame-000003.png"}, {"GLOBE_SNAPSHOT_DIR", snaps}},
         "globe: GLOBE_RECORD=" + snaps + "/frame-000003.png is also where GLOBE_SNAPSHOT_DIR=" +
             snaps + " writes: one file cannot be both\n"},
        {{{"GLOBE_KEYLOG", snaps + "/frame-000000.png"}, {"GLOBE_SNAPSHOT_DIR", snaps}},
         "globe: GLOBE_KEYLOG=" + snaps + "/frame-000000.png is also where GLOBE_SNAPSHOT_DIR=" +
             snaps + " writes: one file cannot be both\n"},
        {{{"GLOBE_RECORD", dir + "/fifo.gif"}},
         "globe: GLOBE_RECORD=" + dir +
             "/fifo.gif cannot be written: a FIFO, a device or a folder is there, not a file to "
             "replace\n"},
        {{{"GLOBE_KEYLOG", dir + "/unread"}},
         "globe: GLOBE_KEYLOG=" + dir + "/unread cannot be written: nothing reads that FIFO\n"},
        {{{"GLOBE_RECORD", dir + "/to-fifo.gif"}},
         "globe: GLOBE_RECORD=" + dir +
             "/to-fifo.gif cannot be written: a FIFO, a device or a folder is there, not a file "
             "to replace\n"},
        {{{"GLOBE_RECORD", dir + "/to-stdout.gif"}},
         "globe: GLOBE_RECORD=" + dir +
             "/to-stdout.gif cannot be written: an open file of the process is there, not a "
             "file to replace\n"},
    };
    fs::create_symlink("fifo.gif", dir + "/to-fifo.gif");
    fs::create_symlink("/proc/self/fd/1", dir + "/to-stdout.gif");
    for (const auto& c : cases) {
        RunOptions options;
        options.env = c.env;
        options.env["GLOBE_VIDEO"] = "headless";
        options.timeoutSeconds = 10;
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 2) << c.line;
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(Partials(), std::vector<std::string>{}) << c.line;
        EXPECT_FALSE(fs::exists(dir + "/same.gif"));
        EXPECT_TRUE(fs::is_empty(snaps));
    }
    EXPECT_TRUE(fs::is_symlink(dir + "/to-fifo.gif") && fs::is_fifo(dir + "/fifo.gif"));
    EXPECT_TRUE(fs::is_symlink(dir + "/to-stdout.gif"));
}

// A key log at a name that leads to a descriptor the process has open (/dev/fd/1, a link to
// /dev/stdout or to /proc/self/fd/1) is written there as it is, and the links stay links.
TEST_F(Outputs, AKeyLogThroughALinkToAStreamIsWrittenAsItIs) {
    // Links of the test's own only: were one replaced, nothing of the machine's would be.
    fs::create_symlink("/proc/self/fd/1", dir + "/mystdout");
    fs::create_symlink("/dev/stdout", dir + "/to-dev-stdout");
    for (const std::string& name :
         {std::string("/dev/fd/1"), dir + "/mystdout", dir + "/to-dev-stdout"}) {
        RunOptions options;
        options.env = {
            {"GLOBE_VIDEO", "headless"}, {"GLOBE_KEYS", "0:a,1:esc"}, {"GLOBE_KEYLOG", name}};
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 0) << name << r.err;
        EXPECT_EQ(r.out, "97\n27\n") << name;
    }
    EXPECT_TRUE(fs::is_symlink(dir + "/mystdout") && fs::is_symlink(dir + "/to-dev-stdout"));
    EXPECT_EQ(Partials(), std::vector<std::string>{});
}

// A key log on a full disk: one line with the system's reason and status 3, not a log cut
// mid-number and a 0.
TEST_F(Outputs, AKeyLogThatCannotBeWrittenEndsWithThree) {
    const SmallDisk disk(dir);
    if (disk.mounted) disk.Fill();
    RunOptions options;
    options.fileSizeLimit = disk.mounted ? 0 : 1;
    options.env = {{"GLOBE_VIDEO", "headless"},
                   {"GLOBE_KEYLOG", disk.dir + "/keys"},
                   {"GLOBE_KEYS", "0:a,1:b,2:esc"}};
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 3);
    const std::string reason = disk.mounted ? "No space left on device" : "File too large";
    EXPECT_EQ(r.err, "globe: cannot write the key log " + disk.dir + "/keys: " + reason + "\n");
    EXPECT_FALSE(fs::exists(disk.dir + "/keys.partial"));
}

// Every name the file system takes is a name a recording and a key log can have, up to 255
// bytes and cut mid-character (the temporary beside it is shortened to fit); and a path too long
// to show whole still shows the system's reason for refusing it.
TEST_F(Outputs, EveryNameTheFileSystemTakesWorks) {
    const std::string accented = "\xC3\xA9";
    for (const std::string& stem :
         {std::string(244, 'n'), std::string(251, 'n'), std::string(249, 'n') + accented}) {
        const std::string gif = dir + "/" + stem + ".gif", keys = dir + "/" + stem.substr(4);
        RunOptions options;
        options.env = {{"GLOBE_VIDEO", "headless"},
                       {"GLOBE_RECORD", gif},
                       {"GLOBE_KEYLOG", keys},
                       {"GLOBE_KEYS", "3:esc"}};
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 0) << stem.size() << ": " << r.err;
        EXPECT_EQ(ReadAnimation(gif).frames.size(), 4u) << stem.size();
        EXPECT_EQ(ReadKeyLog(keys), std::vector<int>{27}) << stem.size();
        EXPECT_EQ(Partials(), std::vector<std::string>{}) << stem.size();
    }
    RunOptions options;
    const std::string missing = dir + "/" + std::string(100, 'm') + "/run.gif";
    options.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD", missing}};
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_TRUE(r.err.ends_with(" cannot be written: No such file or directory\n")) << r.err;
}

// Temporaries that killed runs left (every name there is for one) are removed by the next run to
// that name, which records as ever; one that a live run is writing (it holds it locked) stays.
TEST_F(Outputs, KilledRunsTemporariesDoNotPileUp) {
    const std::string path = dir + "/run.gif";
    for (int n = 0; n < 100; ++n)
        Existing(std::string("run.gif.partial") + (n == 0 ? "" : std::to_string(n)), "killed");
    const std::string live = dir + "/run.gif.partial50";
    const int held = open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    RunOptions options;
    options.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD", path}, {"GLOBE_KEYS", "2:esc"}};
    const RunResult r = RunGlobe(options);
    close(held);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadAnimation(path).frames.size(), 3u);
    EXPECT_EQ(Partials(), std::vector<std::string>{"run.gif.partial50"});
}

// The folder renamed while a run records into it: the run says the file could not be put at its
// name, and no temporary is left in the folder under its new name.
TEST_F(Outputs, AFolderRenamedMidRunKeepsNoTemporary) {
    fs::create_directory(dir + "/out");
    RunOptions options;
    options.workingDir = dir;
    options.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD", "out/run.gif"}};
    options.whileRunning = [&](int pid) {
        WaitForSize(dir + "/out/run.gif.partial", 0);
        fs::rename(dir + "/out", dir + "/moved");
        kill(pid, SIGTERM);
    };
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(r.err, "globe: record: cannot write out/run.gif: No such file or directory\n^C\r\n");
    EXPECT_TRUE(fs::is_empty(dir + "/moved"));
}

// ---- Signals ----

// Ctrl+C, kill, the terminal closing and Ctrl+\ each end a recording at a random moment as the
// break key does: status 255 and a whole file at the name; and a file size limit (ulimit -f) is
// a failed write with its line and status 3, the file whole to its last frame.
TEST_F(Outputs, EveryEndingSignalLeavesAWholeRecording) {
    std::srand(static_cast<unsigned>(getpid()));
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        for (const char* name : {"run.gif", "run.png"}) {
            const std::string path = dir + "/" + name;
            const int ms = 20 + std::rand() % 150;
            RunOptions options;
            options.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD", path}};
            options.whileRunning = [&](int pid) {
                WaitForSize(path + ".partial", 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                kill(pid, sig);
            };
            const RunResult r = RunGlobe(options);
            const std::string what =
                std::string(strsignal(sig)) + ", " + name + ", " + std::to_string(ms) + " ms: ";
            EXPECT_EQ(r.exitStatus, 255) << what << r.err;
            EXPECT_EQ(r.err, "^C\r\n") << what;
            std::uint32_t frames = 0;
            if (std::string(name) == "run.png") {
                EXPECT_TRUE(WholeApng(path, frames)) << what;
            } else {
                const Animation a = ReadAnimation(path);
                EXPECT_TRUE(a.ok) << what << a.error;
                frames = static_cast<std::uint32_t>(a.frames.size());
                if (!a.frames.empty()) {
                    EXPECT_EQ(a.frames.back(), ReferenceFrame(a.frames.size() - 1, 640, 480))
                        << what;
                }
            }
            EXPECT_GT(frames, 0u) << what;
            fs::remove(path);
        }
    }
    RunOptions limited;
    limited.fileSizeLimit = 300000;
    limited.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD", dir + "/run.gif"}};
    const RunResult r = RunGlobe(limited);
    EXPECT_EQ(r.signal, 0) << "not killed by SIGXFSZ";
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.err, "globe: record: cannot write " + dir + "/run.gif: File too large\n");
    const Animation a = ReadAnimation(dir + "/run.gif");
    EXPECT_TRUE(a.ok) << a.error;
    EXPECT_GT(a.frames.size(), 10u);
    EXPECT_EQ(Partials(), std::vector<std::string>{});
}

// A terminal that stopped reading (a stalled link) and a full standard error take none of the
// ending's writes: each break signal still ends the run by itself with a whole recording, the
// "^C" dropped; and a second signal ends it at once, the recording kept to its last whole
// frame, though its lines cannot go either.
TEST_F(Outputs, ABreakEndsInTimeWhenNothingReadsItsLines) {
    const std::string path = dir + "/run.gif";
    for (const bool terminal : {true, false}) {
        for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, 0}) {
            RunOptions options;
            options.withTerminal = options.terminalStopsReading = terminal;
            options.stderrToFullPipe = !terminal;
            options.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD", path}};
            options.timeoutSeconds = 20;
            options.whileRunning = [&](int pid) {
                WaitForSize(path + ".partial", 4000);  // a frame written
                if (sig != 0) {
                    kill(pid, sig);
                    return;
                }
                kill(pid, SIGSTOP);  // both sent before the first is done with
                kill(pid, SIGINT);
                kill(pid, SIGTERM);
                kill(pid, SIGCONT);
            };
            const RunResult r = RunGlobe(options);
            const std::string what = std::string(terminal ? "terminal, " : "pipe, ") +
                                     (sig == 0 ? "two" : strsignal(sig));
            if (sig == 0) {
                EXPECT_TRUE(r.signal == SIGINT || r.signal == SIGTERM) << what << ": " << r.signal;
            } else {
                EXPECT_EQ(r.exitStatus, 255)
                    << what << " (not the deadline's end), signal " << r.signal;
            }
            const Animation a = ReadAnimation(path);
            EXPECT_TRUE(a.ok) << what << a.error;
            EXPECT_GT(a.frames.size(), 0u) << what;
            EXPECT_EQ(Partials(), std::vector<std::string>{}) << what;
            fs::remove(path);
        }
    }
}

// A second signal ends a run at once: each recording is kept to its last whole frame, ended
// there and put at its name, and a line says how much it keeps.
TEST_F(Outputs, ASecondSignalKeepsTheWholeFramesRecorded) {
    for (const char* name : {"run.gif", "run.png"}) {
        const std::string path = dir + "/" + name;
        RunOptions options;
        options.env = {{"GLOBE_VIDEO", "headless"}, {"GLOBE_RECORD", path}};
        options.whileRunning = [&](int pid) {
            WaitForSize(path + ".partial", 20000);
            // Held while both are sent, so that the second comes before the first is done
            // with, however busy the machine.
            kill(pid, SIGSTOP);
            kill(pid, SIGINT);
            kill(pid, SIGTERM);
            kill(pid, SIGCONT);
        };
        const RunResult r = RunGlobe(options);
        EXPECT_NE(r.signal, 0) << name;
        std::uint32_t frames = 0;
        if (std::string(name) == "run.png") {
            EXPECT_TRUE(WholeApng(path, frames)) << name;
        } else {
            const Animation a = ReadAnimation(path);
            EXPECT_TRUE(a.ok) << a.error;
            frames = static_cast<std::uint32_t>(a.frames.size());
            if (frames > 0) {
                EXPECT_EQ(a.frames.back(), ReferenceFrame(frames - 1, 640, 480));
            }
        }
        EXPECT_GT(frames, 0u) << name;
        EXPECT_EQ(r.err, "globe: a second signal: ended at once\nglobe: record: ended at once: " +
                             path + " keeps its first " + std::to_string(frames) + " frames\n")
            << name;
        EXPECT_EQ(Partials(), std::vector<std::string>{}) << name;
    }
}

// A display that takes the connection and never answers, or an authority file that never ends:
// nothing ends Xlib's wait or reading, so the signal's deadline does, never sooner than its
// three seconds, and a second signal ends it at once, before that deadline (each says which
// ended it). A busy machine only makes either later.
TEST_F(Outputs, SigtermEndsARunBlockedOnASilentDisplay) {
    SilentDisplay silent(720 + getpid() % 200);
    ASSERT_TRUE(silent.Listening()) << silent.path;
    for (const int signals : {1, 2}) {
        RunOptions options;
        // An authority file that never ends, read before the display's silence: a busy wait.
        options.env = {{"DISPLAY", silent.name},
                       {"XAUTHORITY", signals == 1 ? "/nonexistent" : "/dev/zero"}};
        options.timeoutSeconds = 20;
        std::chrono::steady_clock::time_point sent;
        options.whileRunning = [&](int pid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            sent = std::chrono::steady_clock::now();
            for (int i = 0; i < signals; ++i) {
                kill(pid, SIGTERM);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        };
        const RunResult r = RunGlobe(options);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        EXPECT_EQ(r.signal, SIGTERM) << signals << ": " << r.err;
        if (signals == 1) {
            EXPECT_GT(seconds, 2.9) << "ended before the deadline";
        } else {
            EXPECT_LT(seconds, 2.9) << "ended by the deadline, not at once";
        }
        EXPECT_EQ(r.err, signals == 1 ? "globe: did not end in time after the signal; ended\n"
                                      : "globe: a second signal: ended at once\n");
    }
}

// Ctrl+\, a hang-up or kill in the terminal adapter's first moments, while it waits for the
// terminal's answers: the run ends as the break does and the terminal's modes are as they were.
TEST_F(Outputs, TheTerminalIsPutBackWhenASignalComesFirst) {
    for (const int sig : {SIGQUIT, SIGHUP, SIGTERM}) {
        RunOptions options;
        options.withTerminal = true;
        options.cookedTerminal = true;
        options.env = {{"GLOBE_VIDEO", "terminal"}, {"TERM", "xterm-256color"}};
        options.timeoutSeconds = 15;
        options.whileRunning = [&](int pid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            kill(pid, sig);
        };
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 255) << strsignal(sig);
        EXPECT_TRUE(r.ttyModesKept) << strsignal(sig);
    }
}

// A terminal whose answer never ends (a device control string of 2,000 bytes and no end): it is
// dropped whole, no byte of it a key, and the Esc typed after it ends the run.
TEST_F(Outputs, AnAnswerThatNeverEndsIsNoKeys) {
    RunOptions options;
    options.withTerminal = true;
    options.env = {{"GLOBE_VIDEO", "terminal"}, {"TERM", "xterm"}, {"GLOBE_KEYLOG", dir + "/keys"}};
    options.typed = {{0.05, "\033P>|" + std::string(2000, 'x')}, {2.5, "\033"}};
    options.timeoutSeconds = 30;
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0) << "ended by the Esc";
    EXPECT_EQ(ReadKeyLog(dir + "/keys"), std::vector<int>{27});
}

// A terminal that answers a text area of 2147483647 pixels a side: the picture is held at the
// largest drawn (the status line says so), memory stays bounded and Esc ends the run.
TEST_F(Outputs, AnAbsurdPixelSizeFromTheTerminalIsBounded) {
    RunOptions options;
    options.withTerminal = true;
    options.env = {{"GLOBE_VIDEO", "terminal"}, {"GLOBE_TERMINAL", "sixel"}, {"TERM", "xterm"}};
    options.typed = {{0.05, "\033[4;2147483647;2147483647t\033[?2;0;16384;16384S\033[?62;4c"},
                     {2.0, "\033"}};
    options.timeoutSeconds = 30;
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.tty.find("sixel 12\xC3\x97 \xC2\xB7 held at the largest picture drawn"),
              std::string::npos);
    EXPECT_LT(r.peakMb, 400) << "the picture's memory is bounded";
}

}  // namespace
