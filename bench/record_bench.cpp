// The recordings: one turn as a GIF against what gifsicle -O3 makes of it, and as an animated PNG
// against apngasm -kp (the program's palette kept) at -z1 and -z0; an animated PNG's time a frame
// on one processor in each layout; encode time and bytes a frame
// over two turns on one encoder and on the pool; a recording's throughput and the kernel's share
// of its time on two processors and on all; a window paced at 60 frames a second on one
// processor while recording, against not recording, and how soon a signal ends it. Run by `make
// bench`.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "demo/globe.h"
#include "demo/renderer.h"
#include "demo/startup.h"
#include "demo/tilt.h"
#include "headless.h"
#include "platform/capture/apng_frames.h"
#include "platform/capture/recorder.h"
#include "platform/core/graphics.h"
#include "platform/core/graphics_test_access.h"
#include "platform/core/host.h"
#include "support/harness/process.h"
#include "support/harness/x11.h"
#include "support/reference_frame.h"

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
        "%s, 720 frames on %u encoder(s): %.2f ms a frame (%.0f frames/s), %.1f KB a frame, "
        "%.2f MB\n",
        path.substr(path.size() - 3).c_str(), threads, seconds * 1000 / kFrames, kFrames / seconds,
        static_cast<double>(bytes) / kFrames / 1024, static_cast<double>(bytes) / 1e6);
    return kFrames / seconds;
}

// An animated PNG's frames encoded one after another on this thread, in each layout: what a
// frame costs one processor, packed at the frame boundary and then compressed for size, and
// its bytes.
void ApngLayoutsOnOneProcessor() {
    constexpr int kFrames = 360;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int k = 0; k < kFrames; ++k) frames.push_back(ReferenceFrame(k, 640, 480));
    for (auto [layout, name] : {std::pair{kApngSmallest, "a byte a pixel (headless)"},
                                {kApngQuick, "4 bits from x = 0 (a run that keeps pace)"}}) {
        ApngPacker packer;
        std::vector<ApngPacked> packed(kFrames);
        std::string error;
        auto start = Clock::now();
        std::size_t packedBytes = 0;
        for (int k = 0; k < kFrames; ++k) {
            packer.Pack(k == 0 ? nullptr : frames[k - 1].data(), frames[k].data(), 640, 480, layout,
                        packed[k], error);
            packedBytes += packed[k].rows.size();
        }
        const double pack = Seconds(Clock::now() - start) * 1000 / kFrames;
        ApngEncoder encoder;
        std::vector<std::uint8_t> out;
        std::size_t bytes = 0;
        start = Clock::now();
        for (int k = 0; k < kFrames; ++k) {
            encoder.Frame(packed[k], static_cast<std::uint64_t>(k), layout, true, out, error);
            bytes += out.size();
        }
        std::printf(
            "APNG on one processor, one turn, %s: packed in %.2f ms a frame (%.2f KB), then "
            "compressed in %.2f ms (%.2f KB)\n",
            name, pack, static_cast<double>(packedBytes) / kFrames / 1024,
            Seconds(Clock::now() - start) * 1000 / kFrames,
            static_cast<double>(bytes) / kFrames / 1024);
    }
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

// One turn as an animated PNG, against what apngasm makes of the same 360 frames given as PNG
// snapshots, each 1/60 s, with the program's palette kept (-kp: without it apngasm rebuilds the
// palette with a transparent entry, which is not the same image), with its 7-Zip deflate (-z1)
// and with zlib (-z0).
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
    const auto a = std::filesystem::file_size(ours);
    std::printf("one turn as APNG (360 frames, 1/60 s each): %ju bytes in %.2f s\n",
                static_cast<std::uintmax_t>(a), encode);
    for (const char* level : {"-z1", "-z0"}) {
        const std::string theirs = dir + "/one-turn-apngasm" + level + ".png";
        const std::string command = "cd '" + frames + "' && rm -f frame-000360.png && apngasm '" +
                                    theirs + "' frame-*.png 1 60 -kp " + level + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(theirs)) {
            std::printf("  apngasm -kp %s did not run\n", level);
            continue;
        }
        const auto b = std::filesystem::file_size(theirs);
        std::printf("  apngasm -kp %s: %ju bytes: ratio %.3f%s\n", level,
                    static_cast<std::uintmax_t>(b), static_cast<double>(a) / static_cast<double>(b),
                    level[2] == '1' ? " (target <= 1.00)" : "");
    }
}

struct Run {
    double framesPerSecond = 0, kernelShare = 0;
};

// A headless run, on the processors `cpus` names (taskset), all if empty: its frames a second
// and the kernel's share of its processor time.
Run HeadlessRun(int frames, const std::string& record, const std::string& cpus = "") {
    std::vector<std::string> env = {"GLOBE_VIDEO=headless",
                                    "GLOBE_KEYS=" + std::to_string(frames - 1) + ":esc"};
    if (!record.empty()) env.push_back("GLOBE_RECORD=" + record);
    std::vector<std::string> program = {GLOBE_BINARY};
    if (!cpus.empty()) program = {"/usr/bin/taskset", "-c", cpus, GLOBE_BINARY};
    const auto start = Clock::now();
    const ExitInfo exit = WaitForExit(Spawn(program, env), 600);
    return {frames / Seconds(Clock::now() - start),
            exit.cpuSeconds > 0 ? exit.systemSeconds / exit.cpuSeconds : 0};
}

}  // namespace

int main() {
    const std::string dir = MakeTempDir("bench");
    AgainstGifsicle(dir);
    AgainstApngasm(dir);
    ApngLayoutsOnOneProcessor();
    for (const char* ending : {".gif", ".png"}) {
        const double one = EncodeATurn(dir + "/turn" + ending, 1);
        const double pool = EncodeATurn(dir + "/turn" + ending, HostProcessors());
        std::printf("%s: %u encoders against one: %.2fx\n", ending + 1, HostProcessors(),
                    pool / one);
    }

    // The headless run is unpaced: recording, it goes as fast as the encoders do.
    constexpr int kFrames = 1200;
    for (const char* cpus : {"", "0,1"}) {
        const char* where = *cpus ? "2 processors" : "every processor";
        Run plain;
        for (int round = 0; round < 3; ++round)  // best of three
            plain.framesPerSecond =
                std::max(plain.framesPerSecond, HeadlessRun(kFrames, "", cpus).framesPerSecond);
        std::printf("headless, %d frames, %s, not recording: %.0f frames/s\n", kFrames, where,
                    plain.framesPerSecond);
        for (const char* ending : {".gif", ".png"}) {
            Run best;
            for (int round = 0; round < 3; ++round) {
                const Run run = HeadlessRun(kFrames, dir + "/run" + ending, cpus);
                if (run.framesPerSecond > best.framesPerSecond) best = run;
            }
            std::printf(
                "  recording %s: %.0f frames/s (%.2f ms a frame), the kernel %.1f %% of its "
                "time%s\n",
                ending + 1, best.framesPerSecond, 1000 / best.framesPerSecond,
                100 * best.kernelShare, *cpus ? " (target >= 60 frames/s)" : "");
        }
    }

    XServer server;
    if (server.Running()) {
        // A window paced at 60 frames a second on one processor (taskset -c 0), 600 frames and
        // Esc: the time it takes not recording, recording a GIF and an animated PNG (which keeps
        // pace by writing frames as packed while its encoder is behind), and the frames in the
        // file; then SIGTERM 5 s into a recording, and how long the run takes to end after it.
        auto frames = [&](const std::string& path) {
            const std::string png = ReadAll(path);
            int count = 0;
            for (std::size_t at = 8; at + 12 <= png.size();) {
                const auto* b = reinterpret_cast<const unsigned char*>(png.data() + at);
                const std::size_t length = std::size_t{b[0]} << 24 | std::size_t{b[1]} << 16 |
                                           std::size_t{b[2]} << 8 | b[3];
                if (png.compare(at + 4, 4, "fcTL") == 0) ++count;
                at += 12 + length;
            }
            return count;
        };
        auto paced = [&](const std::string& record, bool signal) {
            std::vector<std::string> env = {"DISPLAY=" + server.Name(), "PATH=/usr/bin:/bin",
                                            "GLOBE_PACE=60"};
            if (!record.empty()) env.push_back("GLOBE_RECORD=" + record);
            if (!signal) env.push_back("GLOBE_KEYS=599:esc");
            const auto t0 = std::chrono::steady_clock::now();
            const int pid = Spawn({"/usr/bin/taskset", "-c", "0", GLOBE_BINARY}, env);
            auto t1 = t0;
            if (signal) {
                std::this_thread::sleep_for(std::chrono::seconds(5));
                t1 = std::chrono::steady_clock::now();
                kill(pid, SIGTERM);
            }
            WaitForExit(pid, 60);
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        };
        const double plain = paced("", false), gif = paced(dir + "/window.gif", false),
                     png = paced(dir + "/window.png", false);
        std::printf(
            "window paced at 60 on 1 processor, 600 frames and Esc: %.2f s not recording, %.2f s "
            "recording GIF, %.2f s recording APNG with %d frames, %ju bytes (target: as long, 600 "
            "frames)\n",
            plain, gif, png, frames(dir + "/window.png"),
            static_cast<std::uintmax_t>(std::filesystem::file_size(dir + "/window.png")));
        const double after = paced(dir + "/signal.png", true);
        std::printf(
            "window paced at 60 on 1 processor recording APNG, SIGTERM after 5 s: ended %.2f s "
            "later, %d frames in the file (target: within 1 s)\n",
            after, frames(dir + "/signal.png"));
    }
    std::filesystem::remove_all(dir);
    return 0;
}
