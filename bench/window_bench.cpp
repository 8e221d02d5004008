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
    std::vector<double> startup, latency;
    for (int run = 0; run < 7; ++run) {
        const auto t0 = Clock::now();
        const int pid = SpawnOn(server.Name(), {GLOBE_BINARY}, {});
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

    constexpr int kFrames = 300;  // five seconds at 60 frames a second
    const ExitInfo demo =
        WaitForExit(SpawnOn(server.Name(), {GLOBE_BINARY},
                            {"GLOBE_KEYS=" + std::to_string(kFrames - 1) + ":esc"}),
                    60);
    const ExitInfo plain = WaitForExit(
        SpawnOn(server.Name(), {PLAIN_SDL_LOOP, std::to_string(kFrames), "1280", "960"}, {}), 60);
    const double demoCpu = demo.cpuSeconds, plainCpu = plain.cpuSeconds;

    std::printf("start to first frame on screen: median %.0f ms over %zu runs (target <= 200 ms)\n",
                Median(startup), startup.size());
    if (!latency.empty())
        std::printf("Esc to exit: median %.1f ms from running xdotool key Escape (%zu runs)\n",
                    Median(latency), latency.size());
    std::printf(
        "CPU while paced, %d frames: globe %.2f s, plain SDL2 loop %.2f s: ratio %.2f (target <= "
        "1.25)\n",
        kFrames, demoCpu, plainCpu, demoCpu / plainCpu);
    return 0;
}
