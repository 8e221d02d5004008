// Whole-process headless run: 20,000 frames of the real binary, wall time and peak memory.
// Run by `make bench`; prints the figures and whether they meet the targets.
#include <chrono>
#include <cstdio>
#include <string>

#include "support/harness/process.h"

int main() {
    constexpr int kFrames = 20000;
    const auto start = std::chrono::steady_clock::now();
    const int pid = Spawn({GLOBE_BINARY}, {"GLOBE_VIDEO=headless",
                                           "GLOBE_KEYS=" + std::to_string(kFrames - 1) + ":esc"});
    const ExitInfo exit = WaitForExit(pid, 600);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (exit.status != 0) {
        std::fprintf(stderr, "process_bench: globe did not end with status 0\n");
        return 1;
    }
    std::printf(
        "headless run: %d frames in %.2f s (%.0f frames/s), peak memory %.1f MB (target <= 10 "
        "MB)\n",
        kFrames, seconds, kFrames / seconds, exit.peakMb);
    return exit.peakMb <= 10.0 ? 0 : 1;
}
