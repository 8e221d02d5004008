// The Wayland background's cost under sway (headless, one 1920x1080 output), against the
// window on the same desktop (SDL's Wayland driver; no GPU here, so drawn on the CPU): 600 paced
// frames less one, the program's CPU and sway's, interleaved, the median of three. Run by `make
// bench`.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/harness/process.h"
#include "support/harness/sway.h"

namespace {

struct Cpu {
    double program = 0, compositor = 0;
};

double CompositorSeconds(int pid) {
    const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    unsigned long long user = 0, system = 0;
    std::sscanf(stat.c_str() + end + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                &user, &system);
    return static_cast<double>(user + system) / 100.0;
}

}  // namespace

int main() {
    Sway sway{{"1920x1080"}};
    if (!sway.Ready()) {
        std::fprintf(stderr, "background_bench: sway did not start\n");
        return 1;
    }
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
    for (const auto& [name, value] : sway.Env()) env.push_back(name + "=" + value);
    auto run = [&](const std::string& video, int frames) {
        std::vector<std::string> e = env;
        e.push_back("GLOBE_VIDEO=" + video);
        e.push_back("GLOBE_KEYS=" + std::to_string(frames - 1) + ":esc");
        const double c0 = CompositorSeconds(sway.Pid());
        const ExitInfo exit = WaitForExit(Spawn({GLOBE_BINARY}, e), 60);
        return Cpu{exit.cpuSeconds, CompositorSeconds(sway.Pid()) - c0};
    };
    std::vector<Cpu> runs[2];
    const char* kVideos[] = {"background", "window"};
    for (int round = 0; round < 3; ++round)
        for (int v = 0; v < 2; ++v) {
            const Cpu all = run(kVideos[v], 600), one = run(kVideos[v], 1);
            runs[v].push_back({all.program - one.program, all.compositor - one.compositor});
        }
    for (int v = 0; v < 2; ++v) {
        std::sort(runs[v].begin(), runs[v].end(),
                  [](const Cpu& a, const Cpu& b) { return a.program < b.program; });
        const Cpu& m = runs[v][1];
        std::printf(
            "%s on sway, 1920x1080, 599 paced frames, median of 3: program %.2f s (%.1f %% "
            "of a core), sway %.2f s (%.1f %%)\n",
            kVideos[v], m.program, m.program / 10 * 100, m.compositor, m.compositor / 10 * 100);
    }
    return 0;
}
