// The animated GIF recording: encode time and bytes per frame over a full 720-frame turn; the
// headless frame rate while recording against not recording; the window's paced CPU while
// recording against not recording. Run by `make bench`.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo/globe.h"
#include "demo/renderer.h"
#include "demo/startup.h"
#include "demo/tilt.h"
#include "headless.h"
#include "platform/capture/gif_recorder.h"
#include "platform/graphics.h"
#include "platform/graphics_service.h"
#include "support/harness/process.h"
#include "support/harness/x11.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The demo's own frames, drawn in this process, into a recorder: the encoder sets the pace.
void EncodeATurn(const std::string& path) {
    OpenHeadlessForBench();
    GifRecorder recorder;
    std::string error;
    if (!recorder.Open(path, error)) {
        std::fprintf(stderr, "record_bench: %s\n", error.c_str());
        return;
    }
    constexpr int kFrames = 720;
    const auto start = Clock::now();
    recorder.Start(640, 480, 1);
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
        "720-frame turn: %.2f ms a frame to encode (worker-bound), %.1f KB a frame, %.2f MB\n",
        seconds * 1000 / kFrames, static_cast<double>(bytes) / kFrames / 1024,
        static_cast<double>(bytes) / 1e6);
}

double HeadlessRun(int frames, const std::string& record) {
    std::vector<std::string> env = {"GLOBE_VIDEO=headless",
                                    "GLOBE_KEYS=" + std::to_string(frames - 1) + ":esc"};
    if (!record.empty()) env.push_back("GLOBE_RECORD=" + record);
    const auto start = Clock::now();
    WaitForExit(Spawn({GLOBE_BINARY}, env), 600);
    return frames / Seconds(Clock::now() - start);
}

}  // namespace

int main() {
    const std::string dir = MakeTempDir("bench");
    EncodeATurn(dir + "/turn.gif");

    constexpr int kFrames = 3000;
    double plain = 0, recording = 0;
    for (int round = 0; round < 3; ++round) {  // interleaved, best of each
        plain = std::max(plain, HeadlessRun(kFrames, ""));
        recording = std::max(recording, HeadlessRun(kFrames, dir + "/run.gif"));
    }
    std::printf(
        "headless, %d frames: %.0f frames/s recording, %.0f not: ratio %.2f (target >= 0.5)\n",
        kFrames, recording, plain, recording / plain);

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
