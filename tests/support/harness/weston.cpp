// Starting and ending Debian's weston for a suite (weston.h).
#include "support/harness/weston.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/harness/process.h"
#include "support/harness/wait.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Weston::Weston(const std::string& backend, const std::string& display, unsigned background,
               int outputs)
    : dir_(MakeTempDir("weston")) {
    // weston's helpers that outlive it come back to this process, which reaps them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    runtime_ = dir_ + "/runtime";
    fs::create_directories(runtime_);
    chmod(runtime_.c_str(), 0700);
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%08x", background);
    // No panel, no lock, no idle, no overview on Super alone.
    std::ofstream(dir_ + "/weston.ini")
        << "[core]\nidle-time=0\n[shell]\nbackground-color=" << colour
        << "\npanel-position=none\nlocking=false\nexposay-modifier=none\n";
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir_,
                                    "XDG_RUNTIME_DIR=" + runtime_};
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    std::vector<std::string> argv = {"/usr/bin/setsid",
                                     "/usr/bin/weston",
                                     "--backend=" + backend,
                                     "--socket=globe-test",
                                     "--idle-time=0",
                                     "--config=" + dir_ + "/weston.ini",
                                     "--log=" + dir_ + "/weston.log"};
    if (outputs > 1)
        argv.insert(argv.end(),
                    {"--width=800", "--height=600", "--output-count=" + std::to_string(outputs)});
    else
        argv.insert(argv.end(), {"--width=1400", "--height=1100"});
    pid_ = Spawn(argv, env);
    ready_ = WaitUntil(
        kPatience, [&] { return fs::exists(runtime_ + "/globe-test"); }, 20ms);
}

Weston::~Weston() {
    kill(pid_, SIGTERM);  // weston ends its helper clients and waits for them
    WaitForExit(pid_, 10);
    kill(-pid_, SIGKILL);  // any helper left of the session
    WaitUntil(
        10,
        [&] {
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            return kill(-pid_, 0) != 0;  // nothing of the session is left
        },
        20ms);
    fs::remove_all(dir_);
}

std::map<std::string, std::string> Weston::Env() const {
    return {{"XDG_RUNTIME_DIR", runtime_}, {"WAYLAND_DISPLAY", "globe-test"}};
}
