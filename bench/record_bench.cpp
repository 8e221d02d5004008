// The recordings: one turn as a GIF against what gifsicle -O3 makes of it, and as an animated PNG
// against apngasm -z1; encode time
// and bytes per frame over a 720-frame turn on one encoder and on the pool; the headless frame
// rate while recording against not recording, on all processors and on two; the window's paced
// CPU while recording against not recording. Run by `make bench`.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo/globe.h"
#include "demo/renderer.h"
#include "demo/startup.h"
#include "demo/tilt.h"
#include "headless.h"
#include "platform/capture/recorder.h"
#include "platform/graphics.h"
#include "platform/graphics_test_access.h"
#include "platform/host.h"
#include "support/harness/process.h"
#include "support/harness/x11.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The demo's own frames, drawn in this process, into a recorder on `threads` encoders: the
// encoders set the pace. Returns frames a second.
double EncodeATurn(const std::string& path, unsigned threads) {
    OpenHeadlessForBench();
    Recorder recorder;
    std::string error;
    if (!recorder.Open(path, error)) {
        std::fprintf(stderr, "record_bench: %s\n", error.c_str());
        return 0;
    }
    constexpr int kFrames = 720;
    const auto start = Clock::now();
    recorder.Start(640, 480, threads);
    GenerateGlobe();
    for (int k = 0; k < kFrames; ++k) {
        GenerateGlobe();
        TiltGlobe(static_cast<std::uint16_t>(k));
        ClearDevice();
        DrawGlobe();
        recorder.Add(CurrentScreen());
    }
    recorder.Finish(error);
    const double seconds = Seconds(Clock::now() - start);
    const auto bytes = std::filesystem::file_size(path);
    std::printf(
        "720-frame turn on %u encoder(s): %.2f ms a frame (%.0f frames/s), %.1f KB a frame, "
        "%.2f MB\n",
        threads, seconds * 1000 / kFrames, kFrames / seconds,
        static_cast<double>(bytes) / kFrames / 1024, static_cast<double>(bytes) / 1e6);
    return kFrames / seconds;
}

// One turn, frames 0 to 359, recorded by the program, against gifsicle -O3 of the same file.
void AgainstGifsicle(const std::string& dir) {
    const std::string turn = dir + "/one-turn.gif", optimised = dir + "/one-turn-O3.gif";
    WaitForExit(Spawn({GLOBE_BINARY},
                      {"GLOBE_VIDEO=headless", "GLOBE_KEYS=359:esc", "GLOBE_RECORD=" + turn}),
                600);
    const std::string command = "gifsicle -O3 '" + turn + "' -o '" + optimised + "'";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(optimised)) {
        std::printf("one turn: gifsicle -O3 did not run\n");
        return;
    }
    const auto ours = std::filesystem::file_size(turn);
    const auto theirs = std::filesystem::file_size(optimised);
    std::printf(
        "one turn (360 frames): %ju bytes, gifsicle -O3 %ju bytes: ratio %.5f (target <= "
        "1.00)\n",
        static_cast<std::uintmax_t>(ours), static_cast<std::uintmax_t>(theirs),
        static_cast<double>(ours) / static_cast<double>(theirs));
}

// One turn as an animated PNG, against what apngasm -z1 (its 7-Zip deflate) makes of the same
// 360 frames given as PNG snapshots, each 1/60 s.
void AgainstApngasm(const std::string& dir) {
    const std::string frames = dir + "/apng-frames", ours = dir + "/one-turn.png";
    std::filesystem::create_directories(frames);
    const auto start = Clock::now();
    WaitForExit(Spawn({GLOBE_BINARY},
                      {"GLOBE_VIDEO=headless", "GLOBE_KEYS=359:esc", "GLOBE_RECORD=" + ours}),
                600);
    const double encode = Seconds(Clock::now() - start);
    WaitForExit(
        Spawn({GLOBE_BINARY}, {"GLOBE_VIDEO=headless", "GLOBE_KEYS=359:esc",
                               "GLOBE_SNAPSHOT_DIR=" + frames, "GLOBE_SNAPSHOT_FRAMES=0-359"}),
        600);
    const std::string theirs = dir + "/one-turn-apngasm.png";
    const std::string command = "cd '" + frames + "' && rm -f frame-000360.png && apngasm '" +
                                theirs + "' frame-*.png 1 60 -z1 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(theirs)) {
        std::printf("one turn as APNG: %ju bytes; apngasm -z1 did not run\n",
                    static_cast<std::uintmax_t>(std::filesystem::file_size(ours)));
        return;
    }
    const auto a = std::filesystem::file_size(ours), b = std::filesystem::file_size(theirs);
    std::printf(
        "one turn as APNG (360 frames, 1/60 s each): %ju bytes in %.2f s, apngasm -z1 %ju bytes: "
        "ratio %.3f (target <= 1.00)\n",
        static_cast<std::uintmax_t>(a), encode, static_cast<std::uintmax_t>(b),
        static_cast<double>(a) / static_cast<double>(b));
}

// Frames a second of a headless run, on the processors `cpus` names (taskset), all if empty.
double HeadlessRun(int frames, const std::string& record, const std::string& cpus = "") {
    std::vector<std::string> env = {"GLOBE_VIDEO=headless",
                                    "GLOBE_KEYS=" + std::to_string(frames - 1) + ":esc"};
    if (!record.empty()) env.push_back("GLOBE_RECORD=" + record);
    std::vector<std::string> program = {GLOBE_BINARY};
    if (!cpus.empty()) program = {"/usr/bin/taskset", "-c", cpus, GLOBE_BINARY};
    const auto start = Clock::now();
    WaitForExit(Spawn(program, env), 600);
    return frames / Seconds(Clock::now() - start);
}

}  // namespace

int main() {
    const std::string dir = MakeTempDir("bench");
    AgainstGifsicle(dir);
    AgainstApngasm(dir);
    const double one = EncodeATurn(dir + "/turn.gif", 1);
    const double pool = EncodeATurn(dir + "/turn.gif", HostProcessors());
    std::printf("encoding on %u encoders against one: %.2fx\n", HostProcessors(), pool / one);

    constexpr int kFrames = 3000;
    for (const char* cpus : {"", "0,1"}) {
        double plain = 0, recording = 0;
        for (int round = 0; round < 3; ++round) {  // interleaved, best of each
            plain = std::max(plain, HeadlessRun(kFrames, "", cpus));
            recording = std::max(recording, HeadlessRun(kFrames, dir + "/run.gif", cpus));
        }
        std::printf(
            "headless, %d frames, %s: %.0f frames/s recording, %.0f not: ratio %.2f (target >= "
            "0.5)\n",
            kFrames, *cpus ? "2 processors" : "every processor", recording, plain,
            recording / plain);
    }

    XServer server;
    if (server.Running()) {
        auto paced = [&](const std::string& record) {
            std::vector<std::string> env = {"DISPLAY=" + server.Name(), "PATH=/usr/bin:/bin",
                                            "GLOBE_KEYS=299:esc"};
            if (!record.empty()) env.push_back("GLOBE_RECORD=" + record);
            return WaitForExit(Spawn({GLOBE_BINARY}, env), 60).cpuSeconds;
        };
        const double without = paced(""), with = paced(dir + "/window.gif");
        std::printf(
            "window paced, 300 frames: CPU %.2f s recording, %.2f s not: ratio %.2f (target <= "
            "1.2)\n",
            with, without, with / without);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
