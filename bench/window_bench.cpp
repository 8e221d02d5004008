// The window under a private Xvfb: time from start to the first frame on screen, CPU use while
// paced against the plainest SDL2 loop at the same window size, and Esc-to-exit latency.
// Run by `make bench`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/harness/process.h"
#include "support/harness/x11.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

int SpawnOn(const std::string& display, const std::vector<std::string>& args,
            std::vector<std::string> env) {
    env.push_back("DISPLAY=" + display);
    env.push_back("PATH=/usr/bin:/bin");
    return Spawn(args, env);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    XServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "window_bench: Xvfb did not start\n");
        return 1;
    }
    // Start to the first frame on screen, and Esc to exit, for each way of presenting.
    auto startUp = [&](const std::string& present, std::vector<double>& startup,
                       std::vector<double>& latency) {
        for (int run = 0; run < 7; ++run) {
            const auto t0 = Clock::now();
            const int pid = SpawnOn(server.Name(), {GLOBE_BINARY}, {"GLOBE_PRESENT=" + present});
            unsigned long w = 0;
            int width = 0, height = 0;
            std::vector<std::uint32_t> rgb;
            // The first frame is on screen when the window shows anything but black.
            while (Ms(Clock::now() - t0) < 5000) {
                if (w == 0) w = server.WaitForWindow("globe", 0, pid);
                if (w != 0 && server.Capture(w, width, height, rgb) && width >= 640 &&
                    std::any_of(rgb.begin(), rgb.end(), [](std::uint32_t c) { return c != 0; }))
                    break;
                w = 0;  // not (yet) the demo's picture: look the window up again
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            startup.push_back(Ms(Clock::now() - t0));
            const auto sent = Clock::now();  // xdotool's own start-up is included
            server.Keys(w, "Escape");
            // A key that went astray (over 5 s) does not count.
            const ExitInfo exit = WaitForExit(pid, 5);
            if (exit.status == 0) latency.push_back(Ms(Clock::now() - sent));
        }
    };

    // Paced CPU at 2x, the program and the X server together, start-up left out: a run of
    // kFrames less a run of one frame, for the demo and the plain loop alike.
    constexpr int kFrames = 300;  // five seconds at 60 frames a second
    struct Cpu {
        double program = 0, server = 0;
        double Both() const { return program + server; }
        Cpu operator-(const Cpu& o) const { return {program - o.program, server - o.server}; }
    };
    auto cpu = [&](std::vector<std::string> args, std::vector<std::string> env) {
        const double x0 = server.CpuSeconds();
        const ExitInfo run =
            WaitForExit(SpawnOn(server.Name(), std::move(args), std::move(env)), 60);
        return Cpu{run.cpuSeconds, server.CpuSeconds() - x0};
    };
    // The machine's speed drifts between runs: three of each, interleaved, and the median.
    constexpr int kRuns = 3;
    std::vector<Cpu> plains;
    for (int run = 0; run < kRuns; ++run)
        plains.push_back(cpu({PLAIN_SDL_LOOP, std::to_string(kFrames), "1280", "960"}, {}) -
                         cpu({PLAIN_SDL_LOOP, "1", "1280", "960"}, {}));
    std::sort(plains.begin(), plains.end(),
              [](const Cpu& a, const Cpu& b) { return a.Both() < b.Both(); });
    const Cpu plain = plains[kRuns / 2];
    for (const char* present : {"auto", "gpu", "cpu"}) {
        std::vector<double> startup, latency;
        startUp(present, startup, latency);
        const std::string how = "GLOBE_PRESENT=" + std::string(present);
        std::vector<Cpu> runs;
        for (int run = 0; run < kRuns; ++run)
            runs.push_back(
                cpu({GLOBE_BINARY}, {how, "GLOBE_KEYS=" + std::to_string(kFrames - 1) + ":esc"}) -
                cpu({GLOBE_BINARY}, {how, "GLOBE_KEYS=0:esc"}));
        std::sort(runs.begin(), runs.end(),
                  [](const Cpu& a, const Cpu& b) { return a.Both() < b.Both(); });
        const Cpu demo = runs[kRuns / 2];
        std::printf(
            "%s: start to first frame median %.0f ms (target <= 100 ms), Esc to exit median "
            "%.1f ms; paced CPU at 2x with the X server, %d frames less one, median of %d: %.2f s "
            "(program %.2f, X server %.2f; all %.2f-%.2f s) against the plain SDL2 loop's %.2f s "
            "(%.2f-%.2f): %.3fx (CPU path target <= 0.04x), %.1f %% of a core\n",
            how.c_str(), Median(startup), latency.empty() ? 0.0 : Median(latency), kFrames, kRuns,
            demo.Both(), demo.program, demo.server, runs.front().Both(), runs.back().Both(),
            plain.Both(), plains.front().Both(), plains.back().Both(), demo.Both() / plain.Both(),
            demo.Both() / (kFrames / 60.0) * 100);
    }
    return 0;
}
