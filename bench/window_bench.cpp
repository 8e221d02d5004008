// The window under a private Xvfb: time from start to the first frame on screen, CPU use while
// paced against the plainest SDL2 loop at the same window size, and Esc-to-exit latency.
// Run by `make bench`.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/x11.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

pid_t Spawn(const std::string& display, std::vector<std::string> args,
            std::vector<std::string> env) {
    const pid_t pid = fork();
    if (pid == 0) {
        env.push_back("DISPLAY=" + display);
        env.push_back("PATH=/usr/bin:/bin");
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

double CpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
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
        const pid_t pid = Spawn(server.Name(), {GLOBE_BINARY}, {});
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
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Ms(Clock::now() - sent) > 5000) {  // the key went astray: do not count this run
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            latency.push_back(Ms(Clock::now() - sent));
    }

    constexpr int kFrames = 300;  // five seconds at 60 frames a second
    rusage demo{}, plain{};
    int status = 0;
    pid_t pid = Spawn(server.Name(), {GLOBE_BINARY},
                      {"GLOBE_KEYS=" + std::to_string(kFrames - 1) + ":esc"});
    wait4(pid, &status, 0, &demo);
    pid = Spawn(server.Name(), {PLAIN_SDL_LOOP, std::to_string(kFrames), "1280", "960"}, {});
    wait4(pid, &status, 0, &plain);
    const double demoCpu = CpuSeconds(demo), plainCpu = CpuSeconds(plain);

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
