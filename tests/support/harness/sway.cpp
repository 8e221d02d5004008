// Starting and ending Debian's sway for a suite (sway.h).
#include "support/harness/sway.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/harness/process.h"
#include "support/harness/wait.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The unprivileged user sway runs as under root: Debian's nobody.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

}  // namespace

Sway::Sway(const std::vector<std::string>& outputs) : dir_(MakeTempDir("sway")) {
    prctl(PR_SET_CHILD_SUBREAPER, 1);  // what sway starts comes back here to be reaped
    runtime_ = dir_ + "/runtime";
    fs::create_directories(runtime_);
    chmod(dir_.c_str(), 0755);
    chmod(runtime_.c_str(), 0700);
    const bool root = getuid() == 0;
    {
        std::ofstream config(dir_ + "/config");
        int x = 0;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            config << "output HEADLESS-" << i + 1 << " mode " << outputs[i] << " position " << x
                   << " 0\n";
            x += std::stoi(outputs[i]);
        }
    }
    if (root && chown(runtime_.c_str(), kNobody, kNogroup) != 0) return;
    std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                    "HOME=" + dir_,
                                    "XDG_RUNTIME_DIR=" + runtime_,
                                    "WLR_BACKENDS=headless",
                                    "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs.size()),
                                    "WLR_RENDERER=pixman",
                                    "WLR_LIBINPUT_NO_DEVICES=1"};
    // Its log (it says much, and errors that do not matter headless) goes to a file.
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" >/dev/null 2>\"$0\"",
                                     dir_ + "/sway.log", "/usr/bin/setsid"};
    if (root)
        argv.insert(argv.end(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                                 "--regid=" + std::to_string(kNogroup), "--clear-groups"});
    argv.insert(argv.end(), {"/usr/bin/sway", "--config", dir_ + "/config"});
    pid_ = Spawn(argv, env);
    // Up when its Wayland socket and its IPC socket are there, and it answers.
    ready_ = WaitUntil(
        kPatience,
        [&] {
            for (const auto& entry : fs::directory_iterator(runtime_)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with("wayland-") && !name.ends_with(".lock")) socket_ = name;
                if (name.starts_with("sway-ipc.")) ipc_ = entry.path().string();
            }
            return !socket_.empty() && !ipc_.empty() &&
                   Message("-t get_version").find("sway") != std::string::npos;
        },
        20ms);
}

Sway::~Sway() {
    kill(-pid_, SIGTERM);
    WaitForExit(pid_, 10);
    kill(-pid_, SIGKILL);
    WaitUntil(
        10,
        [&] {
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            return kill(-pid_, 0) != 0;
        },
        20ms);
    fs::remove_all(dir_);
}

std::map<std::string, std::string> Sway::Env() const {
    return {{"XDG_RUNTIME_DIR", runtime_}, {"WAYLAND_DISPLAY", socket_}};
}

std::string Sway::Message(const std::string& command) const {
    return ShellOutput("SWAYSOCK=" + ipc_ + " /usr/bin/swaymsg " + command + " 2>&1");
}

bool Sway::Grab(const std::string& output, Screenshot& shot) const {
    // grim writes a PPM (P6, 255) to its standard output.
    const std::string ppm =
        ShellOutput("XDG_RUNTIME_DIR=" + runtime_ + " WAYLAND_DISPLAY=" + socket_ +
                    " /usr/bin/grim -t ppm -o " + output + " - 2>/dev/null");
    int width = 0, height = 0, max = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &max, &used) != 3 ||
        max != 255 || width <= 0 || height <= 0)
        return false;
    const std::size_t at = static_cast<std::size_t>(used) + 1;
    if (ppm.size() < at + static_cast<std::size_t>(width) * height * 3) return false;
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < shot.rgb.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + at + i * 3);
        shot.rgb[i] = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    return true;
}
