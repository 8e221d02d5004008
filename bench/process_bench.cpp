// Whole-process headless run: 20,000 frames of the real binary, wall time and peak memory.
// Run by `make bench`; prints the figures and whether they meet the targets.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main() {
    constexpr int kFrames = 20000;
    char keys[32];
    std::snprintf(keys, sizeof keys, "GLOBE_KEYS=%d:esc", kFrames - 1);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        char* argv[] = {const_cast<char*>(GLOBE_BINARY), nullptr};
        char video[] = "GLOBE_VIDEO=headless";
        char* envp[] = {video, keys, nullptr};
        execve(GLOBE_BINARY, argv, envp);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "process_bench: globe did not end with status 0\n");
        return 1;
    }
    const double peakMb = usage.ru_maxrss / 1024.0;
    std::printf(
        "headless run: %d frames in %.2f s (%.0f frames/s), peak memory %.1f MB (target <= 10 "
        "MB)\n",
        kFrames, seconds, kFrames / seconds, peakMb);
    return peakMb <= 10.0 ? 0 : 1;
}
