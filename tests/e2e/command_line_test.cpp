// The command line of the real binary: --help and --version, every setting as an option that
// wins over its environment variable, and a clear status 2 for a bad command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/core/adapter.h"
#include "platform/core/frame_sink.h"
#include "platform/core/setting_table.h"
#include "platform/core/settings.h"
#include "support/harness/process.h"
#include "support/png_read.h"
#include "support/reference_frame.h"

namespace fs = std::filesystem;

namespace {

RunResult RunWith(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    RunOptions options;
    options.args = std::move(args);
    options.env = std::move(env);
    return RunGlobe(options);
}

TEST(CommandLine, HelpNamesEverySettingWithItsOption) {
    const RunResult r = RunWith({"--help"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    // The desktop binary's whole table: the core's rows and its adapters' and sinks' own.
    for (const Setting* s : AllSettings(Adapters(), FrameSinks())) {
        EXPECT_NE(r.out.find(std::string(s->option) + (s->flag ? "" : " ")), std::string::npos)
            << s->option;
        EXPECT_NE(r.out.find(std::string("[") + s->name + "]"), std::string::npos) << s->name;
    }
    for (const char* own : {"--fullscreen", "--present", "--terminal", "--snapshots", "--record"})
        EXPECT_NE(r.out.find(own), std::string::npos) << own;
    EXPECT_NE(r.out.find("--version"), std::string::npos);
    EXPECT_NE(r.out.find("--video terminal"), std::string::npos) << "named for SSH sessions";
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << "wider than a terminal: " << line;
}

// What a setting needs is named the way the user gave the setting.
TEST(CommandLine, WhatASettingNeedsIsNamedAsTyped) {
    const RunResult r = RunWith({"--frames", "0-3"});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(
        r.err,
        "globe: --frames needs --snapshots, the folder to write them to (see globe --help)\n");
}

// What can show the screen here: without a display or a terminal, only the headless adapter;
// the report of a run without a display is unchanged by it.
TEST(CommandLine, VideoListSaysWhatCanStartHere) {
    const RunResult r = RunWith({"--video", "list"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "saver      cannot start: not asked for (--root or --window-id, as a screensaver "
              "runs it)\n"
              "window     cannot start: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"
              "headless   can start: draws into memory only (snapshots, recordings) (only when "
              "named)\n"
              "terminal   cannot start: no terminal to draw on (No such device or address) (only "
              "when named)\n"
              "background cannot start: no Wayland compositor (WAYLAND_DISPLAY is not set) (only "
              "when named)\n");
    EXPECT_EQ(RunWith({}).err,
              "Grafikus hiba: Graphics hardware not detected\r\nprogram kil\xC3\xA9p\r\n");
}

TEST(CommandLine, VersionAndRevision) {
    const RunResult r = RunWith({"--version"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out.rfind("globe ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" (revision "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
}

// Without a display GLOBE_VIDEO=window finds none and writes the report; --video headless wins.
TEST(CommandLine, AnOptionWinsOverItsVariable) {
    const std::string dir = MakeTempDir("cli");
    const RunResult r = RunWith({"--video", "headless", "--keys", "2:esc", "--snapshots", dir,
                                 "--frames", "1", "--fullscreen", "--size=320x200"},
                                {{"GLOBE_VIDEO", "window"}, {"GLOBE_KEYS", "0:break"}});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const IndexedImage one = ReadPalettePng(dir + "/frame-000001.png");
    ASSERT_TRUE(one.ok) << one.error;
    EXPECT_EQ(one.pixels, ReferenceFrame(1, 320, 200));
    EXPECT_TRUE(fs::exists(dir + "/frame-000002.png")) << "the last frame, read Esc";
    fs::remove_all(dir);
}

TEST(CommandLine, BadCommandLinesEndWithTwoAndDrawNothing) {
    const std::string dir = MakeTempDir("cli-bad");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--video"}, "--video needs a value: --video ADAPTER|list"},
        {{"--fps", "--card", "ega"}, "--fps needs a value: --fps N"},
        {{"--card", ""}, "--card needs a value: --card vga|ega|none"},
        {{"--keylog="}, "--keylog needs a value: --keylog FILE"},
        {{"--video", "cga"}, "--video cga is not an adapter"},
        {{"--card", "ega", "--size", "320x200"},
         "--size is a custom headless screen and cannot be combined with --card ega"},
        {{"--size", "0x0"}, "--size 0x0 is not WIDTHxHEIGHT"},
        // Each adapter's and sink's own rows, a bad value each.
        {{"--scale", "0"}, "--scale 0 is not a whole scale from 1 to 16"},
        {{"--monitor", "0"}, "--monitor 0 is not a monitor number from 1 to 64"},
        {{"--present", "fast"}, "--present fast is not auto, gpu or cpu"},
        {{"--save-key", "nope"}, "--save-key nope is not a key name as in GLOBE_KEYS"},
        {{"--terminal", "fancy"}, "--terminal fancy is not auto, kitty, sixel or text"},
        {{"--record", "x.bmp"}, "--record x.bmp does not end in .gif, .png or .apng"},
        {{"--record-frames", "1"}, "--record-frames needs --record, the file to record into"},
        {{"--frames", "5-2"}, "--frames: '5-2' is not a frame number or a range FIRST-LAST"},
        {{"--window-id", "zz"}, "--window-id zz is not a window id"},
        {{"--keys", "1:nope"}, "--keys: unknown key 'nope'"},
        {{"--pace", "\x1b[2J"},
         "--pace \\x1B[2J is not display, free or a number of frames a second"},
        {{"stray", "--bogus"}, "unknown option --bogus"},
        {{"--vidoe", "x"}, "unknown option --vidoe; did you mean --video?"},
        {{"--fullscreen=maybe"}, "--fullscreen"},
    };
    for (const auto& [args, named] : cases) {
        std::vector<std::string> withSnapshots = {"--snapshots", dir + "/never"};
        withSnapshots.insert(withSnapshots.end(), args.begin(), args.end());
        const RunResult r = RunWith(withSnapshots);
        EXPECT_EQ(r.exitStatus, 2) << named;
        EXPECT_EQ(r.err.rfind("globe: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(dir + "/never")) << "nothing drawn, no folder made";
    }
    fs::remove_all(dir);
}

// The original read no command line: a word that is no option does not stop the demo, it is
// named once and passed over; the options around it still count.
TEST(CommandLine, AWordThatIsNoOptionIsIgnoredWithANote) {
    const std::string dir = MakeTempDir("cli-stray");
    const RunResult r =
        RunWith({"foo", "--video", "headless", "bar", "--keys", "1:esc", "--snapshots", dir});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "globe: not an option, ignored: foo bar\n");
    EXPECT_TRUE(fs::exists(dir + "/frame-000001.png")) << "the options still took effect";
    fs::remove_all(dir);
}

// A value that cannot be used is named as the user gave it: the option, not its variable.
TEST(CommandLine, MessagesNameTheOptionGiven) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--video", "terminal"}, "globe: --video terminal needs a terminal to draw on"},
        {{"--video", "headless", "--snapshots", "/proc/globe-snapshots"},
         "globe: --snapshots /proc/globe-snapshots "},
        {{"--video", "headless", "--record", "/proc/globe.gif"},
         "globe: --record /proc/globe.gif cannot be written"},
        {{"--video", "headless", "--keylog", "/proc/globe-keys"},
         "globe: --keylog /proc/globe-keys cannot be written"},
    };
    for (const auto& [args, named] : cases) {
        const RunResult r = RunWith(args);
        EXPECT_EQ(r.exitStatus, 2) << named;
        EXPECT_EQ(r.err.rfind(named, 0), 0u) << r.err;
    }
    // From the environment, the variable.
    const RunResult r = RunWith({}, {{"GLOBE_VIDEO", "terminal"}});
    EXPECT_EQ(r.err.rfind("globe: GLOBE_VIDEO=terminal needs a terminal", 0), 0u) << r.err;
}

// A mistyped variable is named, with the setting meant, in one line each, and the run goes on.
TEST(CommandLine, AMistypedVariableIsNamedAndTheRunGoesOn) {
    const RunResult r = RunWith({"--video", "headless", "--keys", "2:esc"},
                                {{"GLOBE_FPS", "30"}, {"GLOBE_CARDS", "ega"}});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.err.find("globe: GLOBE_FPS is not a setting; did you mean GLOBE_PACE?\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("globe: GLOBE_CARDS is not a setting; did you mean GLOBE_CARD?\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
}

// An option given twice is refused in the program's own words; "--" ends the options, as is
// usual, and what follows it is passed over as words are.
TEST(CommandLine, TwiceIsRefusedAndDashDashEndsTheOptions) {
    RunResult r = RunWith({"--video", "headless", "--fps=30", "--fps", "20"});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "globe: --fps is given more than once; give it once (see globe --help)\n");
    r = RunWith({"--video", "headless", "--keys", "1:esc", "--", "--bogus", "word"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "globe: not an option, ignored: --bogus word\n");
}

// --version, --help and --video list on a full disk: a line and status 3, not a silent 0; to a
// reader that has gone (| head): a quiet end by SIGPIPE, as the shell's own tools end.
TEST(CommandLine, AnswersThatCannotBeWrittenSaySo) {
    for (const char* option : {"--version", "--help", "--video list"}) {
        RunOptions options;
        options.program = {"/bin/sh", "-c",
                           std::string(GLOBE_BINARY) + " " + option + " >/dev/full"};
        RunResult r = RunGlobe(options);
        EXPECT_EQ(r.exitStatus, 3) << option;
        EXPECT_EQ(r.err, "globe: cannot write to standard output: No space left on device\n");
        RunOptions gone;
        gone.stdoutToDeadPipe = true;
        gone.args = {option};
        if (std::string(option) == "--video list") gone.args = {"--video", "list"};
        r = RunGlobe(gone);
        EXPECT_EQ(r.signal, SIGPIPE) << option << ": " << r.exitStatus;
        EXPECT_EQ(r.err, "") << option;
    }
}

}  // namespace
