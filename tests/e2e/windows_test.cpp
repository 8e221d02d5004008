// End-to-end tests of the Windows build (build/windows/globe.exe) under Wine: headless snapshots
// byte-identical to the Linux build's, the window under a private Xvfb showing the headless
// frames, keys typed with xdotool, Esc and the close button, recordings made in the window, and
// the report without a display, on the console of a pseudo-terminal; globe.scr as Windows runs a
// screensaver (/s, /p HWND in a stand-in for the settings dialog, /c).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/core/framebuffer.h"
#include "support/gif_read.h"
#include "support/harness/process.h"
#include "support/harness/wait.h"
#include "support/harness/x11.h"
#include "support/reference_frame.h"
#include "support/still_frame.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kWine = GLOBE_WINE;

// globe.exe under Wine in this suite's own prefix, with `env`.
RunOptions UnderWine(std::map<std::string, std::string> env = {}) {
    RunOptions options;
    options.program = {kWine, GLOBE_WINDOWS_EXE};
    options.env = std::move(env);
    options.env["WINEPREFIX"] = GLOBE_WINE_PREFIX;
    options.env["WINEDEBUG"] = "-all";
    options.env["WINEDLLOVERRIDES"] = "mscoree,mshtml=";
    options.timeoutSeconds = 60;
    return options;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The Wine prefix made if missing, and one Wine server kept running for all the tests (each
// would start one of its own otherwise, which costs seconds), stopped with everything it runs
// when the suite ends. Without globe.exe (the windows preset builds it) every test is skipped.
class WinePrefix : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!fs::exists(GLOBE_WINDOWS_EXE))
            GTEST_SKIP() << GLOBE_WINDOWS_EXE << " is not built: run the windows preset's build "
                         << "(make windows) for these tests";
        started_ = true;
        RunOptions options;
        options.program = {"/bin/sh", "-c",
                           GLOBE_WINESERVER " -p 30; exec " GLOBE_WINE " wineboot -i"};
        options.env = UnderWine().env;
        options.timeoutSeconds = 120;
        ASSERT_EQ(RunGlobe(options).exitStatus, 0) << "no Wine prefix";
    }
    void TearDown() override {
        if (!started_) return;
        RunOptions options;
        options.program = {"/bin/sh", GLOBE_WINE_STOP, GLOBE_WINE_PREFIX};
        options.env = {{"WINESERVER", GLOBE_WINESERVER}};
        options.timeoutSeconds = 60;
        RunGlobe(options);
    }

  private:
    bool started_ = false;
};
const auto* const wine = ::testing::AddGlobalTestEnvironment(new WinePrefix);

TEST(Windows, HeadlessSnapshotsAreByteIdenticalToTheLinuxBuilds) {
    const std::string linux = MakeTempDir("linux"), windows = MakeTempDir("windows");
    RunOptions native;
    native.env = {{"GLOBE_VIDEO", "headless"},
                  {"GLOBE_KEYS", "40:esc"},
                  {"GLOBE_SNAPSHOT_DIR", linux},
                  {"GLOBE_SNAPSHOT_FRAMES", "0-39"}};
    ASSERT_EQ(RunGlobe(native).exitStatus, 0);
    const RunResult r = RunGlobe(UnderWine({{"GLOBE_VIDEO", "headless"},
                                            {"GLOBE_KEYS", "40:esc"},
                                            {"GLOBE_SNAPSHOT_DIR", "Z:" + windows},
                                            {"GLOBE_SNAPSHOT_FRAMES", "0-39"}}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(linux)) {
        const fs::path other = fs::path(windows) / entry.path().filename();
        ASSERT_TRUE(fs::exists(other)) << other;
        EXPECT_EQ(Bytes(entry.path()), Bytes(other)) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, 41) << "frames 0-39 and the last, 40";
    fs::remove_all(linux);
    fs::remove_all(windows);
}

// What --help and --version say is true on Windows: the source revision, and where to read more.
TEST(Windows, HelpAndVersionSayWhatIsTrueThere) {
    RunOptions version = UnderWine();
    version.args = {"--version"};
    const RunResult v = RunGlobe(version);
    EXPECT_EQ(v.exitStatus, 0);
    EXPECT_EQ(v.out.find("(revision windows)"), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("(revision "), std::string::npos) << v.out;
    RunOptions help = UnderWine();
    help.args = {"--help"};
    const RunResult h = RunGlobe(help);
    EXPECT_EQ(h.exitStatus, 0);
    EXPECT_NE(h.out.find("README.txt beside globe.exe"), std::string::npos) << h.out;
    EXPECT_EQ(h.out.find("man 6"), std::string::npos) << h.out;
}

TEST(Windows, WithoutADisplayTheReportReachesTheConsole) {
    RunOptions options = UnderWine();
    options.withTerminal = true;
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0);
    // Wine's console redraws with escape sequences: compare the text without them.
    const std::string text = std::regex_replace(
        r.tty + r.err, std::regex("\x1B\\[[0-9;?]*[A-Za-z]|\x1B\\][^\x07]*\x07"), "");
    EXPECT_NE(text.find("Grafikus hiba: Graphics hardware not detected"), std::string::npos)
        << text;
    EXPECT_NE(text.find("program kil"), std::string::npos) << text;
}

XServer* server = nullptr;

class WindowsWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new XServer();
        // Wine's desktop process belongs to the display of the program that started the
        // server: start a new one here, on this display, and keep it for the suite.
        RunOptions warm = UnderWine({{"DISPLAY", server->Name()}, {"GLOBE_KEYS", "1:esc"}});
        warm.program = {"/bin/sh", "-c",
                        std::string(GLOBE_WINESERVER " -k; " GLOBE_WINESERVER " -p 30; exec ") +
                            kWine + " " + GLOBE_WINDOWS_EXE};
        RunGlobe(warm);
    }
    static void TearDownTestSuite() {
        // Wine's desktop process on this display goes with the server, before the display.
        RunOptions stop;
        stop.program = {"/bin/sh", GLOBE_WINE_STOP, GLOBE_WINE_PREFIX};
        stop.env = {{"WINESERVER", GLOBE_WINESERVER}};
        stop.timeoutSeconds = 60;
        RunGlobe(stop);
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->Running()) << "Xvfb did not start"; }

    // Runs globe.exe on the private display and does `act` with its window.
    static RunResult WithWindow(std::map<std::string, std::string> env,
                                const std::function<void(unsigned long)>& act) {
        env["DISPLAY"] = server->Name();
        RunOptions options = UnderWine(std::move(env));
        options.whileRunning = [&](int pid) {
            const unsigned long w = server->WaitForPicture("globe", 30, 0);
            if (w == 0) {
                ADD_FAILURE() << "no window appeared";
                kill(pid, SIGKILL);
                return;
            }
            act(w);
        };
        return RunGlobe(options);
    }
};

// Which frame up to `upTo` the window shows at its whole factor, or -1.
long ShownFrame(unsigned long w, long upTo) {
    return StillFrame(ShotsOf(*server, w), {.upTo = upTo}).frame;
}

TEST_F(WindowsWindow, ShowsTheHeadlessFramesAndTakesKeys) {
    const std::string dir = MakeTempDir("windows-keys");
    const RunResult r = WithWindow({{"GLOBE_KEYLOG", "Z:" + dir + "/keys"}}, [&](unsigned long w) {
        EXPECT_GE(ShownFrame(w, 3000), 0) << "no frame read back pixel for pixel";
        EXPECT_TRUE(server->Keys(w, "F1 a Escape"));
    });
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadKeyLog(dir + "/keys"), (std::vector<int>{0, 59, 'a', 27}));
    fs::remove_all(dir);
}

// Whether `path` is an animation of consecutive frames of the demo, from `first` if it is
// given (else from whichever frame it starts at), at least `least` of them.
void ExpectTurn(const std::string& path, long first, std::size_t least) {
    const Animation a = ReadAnimation(path);
    ASSERT_TRUE(a.ok) << path << ": " << a.error;
    ASSERT_GE(a.frames.size(), least) << path;
    long k = first;
    if (k < 0)
        for (long f = 0; f <= 5000 && k < 0; ++f)
            if (ReferenceFrame(static_cast<std::uint64_t>(f), 640, 480) == a.frames[0]) k = f;
    ASSERT_GE(k, 0) << path << ": the first frame is none of the demo's";
    for (std::size_t i = 0; i < a.frames.size(); ++i)
        EXPECT_EQ(a.frames[i], ReferenceFrame(static_cast<std::uint64_t>(k) + i, 640, 480))
            << path << " frame " << i;
}

// Recording in the window ends cleanly and the file decodes whole: with --record to the Esc,
// and by Shift+PrtSc twice (a recording of its own, started and stopped in the window).
TEST_F(WindowsWindow, RecordingsInTheWindowEndCleanly) {
    const std::string dir = MakeTempDir("windows-record");
    RunOptions scripted = UnderWine({{"DISPLAY", server->Name()},
                                     {"GLOBE_KEYS", "60:esc"},
                                     {"GLOBE_RECORD", "Z:" + dir + "/run.gif"}});
    const RunResult run = RunGlobe(scripted);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    ExpectTurn(dir + "/run.gif", 0, 61);

    RunOptions options = UnderWine({{"DISPLAY", server->Name()}});
    options.workingDir = dir;
    options.whileRunning = [&](int pid) {
        const unsigned long w = server->WaitForPicture("globe", 30, 0);
        if (w == 0) {
            ADD_FAILURE() << "no window appeared";
            kill(pid, SIGKILL);
            return;
        }
        EXPECT_TRUE(server->Keys(w, "shift+Print"));
        // Recording (the title says so) and two frames on, so that the file has frames.
        EXPECT_TRUE(WaitUntil(kPatience, [&] {
            return server->Title(w) == "globe (recording globe-0001.gif)";
        })) << server->Title(w);
        const long from = ShownFrame(w, 5000);
        EXPECT_TRUE(from >= 0 &&
                    WaitUntil(kPatience, [&] { return ShownFrame(w, 5000) >= from + 2; }));
        EXPECT_TRUE(server->Keys(w, "shift+Print"));
        EXPECT_TRUE(WaitUntil(kPatience, [&] { return server->Title(w) == "globe"; }))
            << server->Title(w);
        EXPECT_TRUE(server->Keys(w, "Escape"));
    };
    const RunResult keyed = RunGlobe(options);
    EXPECT_EQ(keyed.exitStatus, 0) << keyed.err;
    ExpectTurn(dir + "/globe-0001.gif", -1, 2);
    fs::remove_all(dir);
}

TEST_F(WindowsWindow, TheCloseButtonIsTheBreakKey) {
    const RunResult r = WithWindow({}, [&](unsigned long w) {
        std::this_thread::sleep_for(300ms);
        server->Close(w);
    });
    EXPECT_EQ(r.exitStatus, 255) << r.err << " (signal " << r.signal << ")";
    EXPECT_NE(r.err.find("^C\r\n"), std::string::npos) << r.err;
}

// globe.scr /s under Wine on `server`, doing `act` with its window and pid.
RunResult RunSaver(const std::function<void(unsigned long, int)>& act) {
    RunOptions options = UnderWine({{"DISPLAY", server->Name()}});
    options.program = {kWine, GLOBE_WINDOWS_SCR};
    options.args = {"/s"};
    options.timeoutSeconds = 30;
    options.whileRunning = [&](int pid) {
        const unsigned long w = server->WaitForPicture("globe", 30, 0);
        if (w == 0) {
            ADD_FAILURE() << "no screensaver appeared";
            kill(pid, SIGKILL);
            return;
        }
        act(w, pid);
    };
    return RunGlobe(options);
}

bool Running(int pid) {
    return kill(pid, 0) == 0;
}

// /s: the demo's frames fill the screen at the whole factor with no pointer over them; a key
// ends it, and so does a click. Nothing is written.
TEST_F(WindowsWindow, ScrFillsTheScreenUntilAKeyOrAClick) {
    for (const std::string& ending : {std::string("key"), std::string("click")}) {
        const RunResult r = RunSaver([&](unsigned long w, int pid) {
            EXPECT_GE(ShownFrame(w, 3000), 0) << "no frame read back pixel for pixel";
            int width = 0, height = 0;
            std::vector<std::uint32_t> rgb;
            ASSERT_TRUE(server->Capture(w, width, height, rgb));
            EXPECT_EQ(width, 1600) << "the whole screen";
            EXPECT_EQ(height, 1200);
            EXPECT_TRUE(WaitUntil(kPatience, [] { return !server->PointerShown(); }))
                << "the pointer over the picture";
            EXPECT_TRUE(Running(pid));
            if (ending == "key")
                EXPECT_TRUE(server->Keys(w, "a"));
            else
                ShellOutput("DISPLAY=" + server->Name() + " xdotool click 1");
        });
        EXPECT_EQ(r.exitStatus, 0) << ending << ": " << r.err;
        EXPECT_EQ(r.out + r.err, "") << ending;
    }
}

// A nudge of the mouse leaves it running; a real move ends it.
TEST_F(WindowsWindow, ScrEndsWhenTheMouseMovesMoreThanANudge) {
    ASSERT_TRUE(server->MovePointer(800, 600));
    const RunResult r = RunSaver([&](unsigned long, int pid) {
        EXPECT_TRUE(server->MovePointer(802, 601));
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(Running(pid)) << "ended by a move of two pixels";
        EXPECT_TRUE(server->MovePointer(900, 650));
    });
    EXPECT_EQ(r.exitStatus, 0) << r.err;
}

// /p HWND, from a stand-in for the settings dialog: the saver's window inside the given one at
// its size, following it when it grows, and the end with 0 when it goes. (Wine shows nothing
// that one process draws in a window inside another's, so the picture there is not read back;
// the X11 saver's preview test reads the same shrunk picture.)
TEST_F(WindowsWindow, ScrPreviewLivesInsideTheGivenWindowUntilItGoes) {
    if (!fs::exists(GLOBE_PREVIEW_EXE))
        GTEST_SKIP() << GLOBE_PREVIEW_EXE << " is not built: make windows builds it with globe.exe";
    RunOptions options = UnderWine({{"DISPLAY", server->Name()}});
    options.program = {kWine, GLOBE_PREVIEW_EXE, std::string("Z:") + GLOBE_WINDOWS_SCR, "152",
                       "112"};
    options.timeoutSeconds = 60;
    const RunResult r = RunGlobe(options);
    EXPECT_EQ(r.exitStatus, 0) << "the saver's status (98: it made no window, 99: it outlived "
                               << "the preview): " << r.err;
    EXPECT_EQ(r.out, "child 152x112\r\nchild 304x224\r\n");
}

// /c, and a .scr started with nothing: a box that says there is nothing to set; Enter ends it.
TEST_F(WindowsWindow, ScrSettingsShowAMessageBox) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/c"}, {}}) {
        RunOptions options = UnderWine({{"DISPLAY", server->Name()}});
        options.program = {kWine, GLOBE_WINDOWS_SCR};
        options.args = args;
        options.timeoutSeconds = 30;
        options.whileRunning = [&](int pid) {
            const unsigned long w = server->WaitForWindow("globe", 30, 0);
            if (w == 0) {
                ADD_FAILURE() << "no message box appeared";
                kill(pid, SIGKILL);
                return;
            }
            int width = 0, height = 0;
            std::vector<std::uint32_t> rgb;
            EXPECT_TRUE(server->Capture(w, width, height, rgb));
            EXPECT_LT(width, 800) << "a box, not the demo's window";
            std::this_thread::sleep_for(300ms);
            EXPECT_TRUE(server->Keys(w, "Return"));
        };
        const RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 0) << (args.empty() ? "(none)" : args[0]) << ": " << r.err;
    }
}

// Ctrl+C typed in the console it was started from (a tmux pane): the break key.
TEST_F(WindowsWindow, CtrlCInTheConsoleIsTheBreakKey) {
    const std::string socket = "globe-wine-" + std::to_string(getpid());
    const std::string tmux = "tmux -L " + socket + " ";
    WaitForExit(Spawn({"/usr/bin/tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d", "-x",
                       "100", "-y", "30", "/bin/bash --norc --noprofile"},
                      {"PATH=/usr/bin:/bin", "HOME=/tmp", "TERM=xterm"}),
                kPatience);
    const std::string command = "DISPLAY=" + server->Name() + " WINEPREFIX=" + GLOBE_WINE_PREFIX +
                                " WINEDEBUG=-all " + kWine + " " + GLOBE_WINDOWS_EXE +
                                "; echo status=$?";
    ShellOutput(tmux + "send-keys -t 0 -l '" + command + "'");
    ShellOutput(tmux + "send-keys -t 0 Enter");
    EXPECT_NE(server->WaitForPicture("globe", 30, 0), 0u) << "no window appeared";
    ShellOutput(tmux + "send-keys -t 0 C-c");
    std::string pane;
    // The status on a line of its own (the command line typed holds "status=" too).
    WaitUntil(kPatience, [&] {
        return (pane = ShellOutput(tmux + "capture-pane -p -t 0")).find("\nstatus=") !=
               std::string::npos;
    });
    EXPECT_NE(pane.find("status=255"), std::string::npos) << pane;
    EXPECT_NE(pane.find("^C"), std::string::npos) << pane;
    ShellOutput(tmux + "kill-server");
}

}  // namespace
