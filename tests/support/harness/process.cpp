// fork/exec (and forkpty) of the globe binary; see process.h.
#include "support/harness/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/harness/wait.h"

// Starts programs for the tests, feeds and watches them, and gathers their output, exit state and
// resource use. RunGlobe makes a temporary directory, forks either plainly or onto a
// pseudo-terminal, lets ExecChild set up the child, and then reaps it through WaitForExit. Spawn
// is the bare variant that leaves waiting to its caller. Both put the marks from TestMarks in the
// child's environment, and EndOwnProcesses later searches /proc for the owner mark to find what is
// still running. ReadAll yields an empty string when a file cannot be opened, which the /proc scan
// relies on when a process vanishes.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<int> ReadKeyLog(const std::string& path) {
    std::vector<int> codes;
    std::ifstream in(path);
    int c;
    while (in >> c) codes.push_back(c);
    return codes;
}

std::string ShellOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

namespace {

constexpr char kRunMark[] = "GLOBETEST_RUN", kOwnerMark[] = "GLOBETEST_OWNER";

// The test process marks itself at start, so that every process it starts, with its own
// environment or through a shell, carries its pid.
const int owner = [] {
    // Overwrites a mark inherited from a parent, so that children carry this process's pid.
    setenv(kOwnerMark, std::to_string(getpid()).c_str(), 1);
    return getpid();
}();

// Whether process `pid` started with `mark` (NAME=VALUE) in its environment.
bool HasMark(const std::string& pid, const std::string& mark) {
    const std::string env = ReadAll("/proc/" + pid + "/environ");
    for (std::size_t at = 0; at < env.size();) {
        const std::size_t end = env.find('\0', at);
        // Compares the whole entry, so a mark ending in =12 does not match an entry ending in
        // =123.
        if (env.compare(at, (end == std::string::npos ? env.size() : end) - at, mark) == 0)
            return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

[[noreturn]] void ExecChild(const RunOptions& options, const std::string& outPath,
                            const std::string& errPath, bool redirectErr, int deadPipe,
                            int deadOut = -1) {
    if (chdir(options.workingDir.empty() ? std::filesystem::path(outPath).parent_path().c_str()
                                         : options.workingDir.c_str()) != 0)
        _exit(126);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    if (redirectErr) {
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
    }
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    if (deadPipe >= 0) dup2(deadPipe, STDERR_FILENO);
    if (deadOut >= 0) dup2(deadOut, STDOUT_FILENO);
    if (options.ignoreSigint)
        signal(SIGINT, SIG_IGN);
    else
        signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (options.fileSizeLimit > 0) {
        // As `ulimit -f` leaves it: SIGXFSZ at its default, which kills a program that does not
        // see to it.
        const rlim_t limit = static_cast<rlim_t>(options.fileSizeLimit);
        const struct rlimit r { limit, limit };
        setrlimit(RLIMIT_FSIZE, &r);
    }
    // No DISPLAY unless the test gives one: detection must find no screen on its own.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
    for (const auto& [k, v] : options.env) env.push_back(k + "=" + v);
    for (std::string& mark : TestMarks()) env.push_back(std::move(mark));
    // The window suites run once per way of presenting (ctest sets it for them).
    if (const char* present = std::getenv("GLOBE_PRESENT");
        present != nullptr && options.env.count("GLOBE_PRESENT") == 0)
        env.push_back(std::string("GLOBE_PRESENT=") + present);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args =
        options.program.empty() ? std::vector<std::string>{GLOBE_BINARY} : options.program;
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (int fd : options.closedFds) close(fd);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Writes to `fd` until it takes no more: a pipe or a terminal that a writer would block on. A
// terminal moves what it holds on to its reader's side a moment later, and takes more then: it
// is full once it has taken nothing for five looks. The descriptor is left blocking, as it was.
void Fill(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string chunk(256, '.');
    for (int idle = 0; idle < 5;) {
        bool took = false;
        while (write(fd, chunk.data(), chunk.size()) > 0) took = true;
        while (write(fd, chunk.data(), 1) > 0) took = true;
        idle = took ? 0 : idle + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fcntl(fd, F_SETFL, flags);
}

void Collect(const ExitInfo& info, RunResult& result) {
    result.exitStatus = info.status;
    result.signal = info.signal;
    result.peakMb = info.peakMb;
}

}  // namespace

// The environment is exactly env plus the marks, and argv[0] must be a path because execve does
// not search PATH. A negative return means the fork failed.
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    const int pid = fork();
    if (pid == 0) {
        std::vector<std::string> args = argv, vars = env;
        for (std::string& mark : TestMarks()) vars.push_back(std::move(mark));
        std::vector<char*> a, e;
        for (std::string& s : args) a.push_back(s.data());
        a.push_back(nullptr);
        for (std::string& s : vars) e.push_back(s.data());
        e.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    return pid;
}

// Polls about every 200 microseconds until the child ends or the deadline passes. The pid must be
// an unreaped child of this process, and the call reaps it, so the pid must not be waited for
// again.
ExitInfo WaitForExit(int pid, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(static_cast<long long>(timeoutSeconds * 1e6));
    ExitInfo info;
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // This wait blocks, since SIGKILL cannot be caught, and it fills status and usage for
            // the killed child too.
            wait4(pid, &status, 0, &usage);
            info.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Just one of the two applies: a child killed by a signal leaves info.status at its default.
    if (WIFEXITED(status)) info.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) info.signal = WTERMSIG(status);
    info.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    info.systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
    // Linux reports ru_maxrss in kilobytes, so 51200 becomes 50.
    info.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return info;
}

std::vector<std::string> TestMarks() {
    std::vector<std::string> marks = {std::string(kOwnerMark) + "=" + std::to_string(owner)};
    if (const char* run = std::getenv(kRunMark)) marks.push_back(std::string(kRunMark) + "=" + run);
    return marks;
}

namespace {

// The processes (pids) other than this one that carry this test process's mark.
std::vector<std::string> OwnPids() {
    const std::string mark = std::string(kOwnerMark) + "=" + std::to_string(owner);
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos ||
            pid == std::to_string(getpid()))
            continue;
        // A zombie's environment reads empty: it has ended.
        if (HasMark(pid, mark)) found.push_back(pid);
    }
    return found;
}

}  // namespace

std::vector<std::string> EndOwnProcesses() {
    // A moment for those already told to go: on a loaded machine an ending takes a while.
    std::vector<std::string> left;
    WaitUntil(
        10, [&] { return (left = OwnPids()).empty(); }, std::chrono::milliseconds(100));
    std::vector<std::string> named;
    for (const std::string& pid : left) {
        std::string comm = ReadAll("/proc/" + pid + "/comm");
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        named.push_back(pid + ":" + comm);
        kill(std::stoi(pid), SIGKILL);
        waitpid(std::stoi(pid), nullptr, WNOHANG);
    }
    return named;
}

std::vector<int> OwnProcessesRunning(const std::string& commandStart) {
    std::vector<int> found;
    for (const std::string& pid : OwnPids()) {
        std::string command = ReadAll("/proc/" + pid + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (command.rfind(commandStart, 0) == 0) found.push_back(std::stoi(pid));
    }
    return found;
}

bool CatchesSignal(int pid, int signal) {
    std::istringstream status(ReadAll("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

std::string MakeTempDir(const std::string& tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("globe-e2e-" + tag + "-XXXXXX")).string();
    // mkdtemp replaces the six X in place, which is why pattern is not const.
    return mkdtemp(pattern.data());
}

bool WaitForFile(const std::string& path, double seconds) {
    return WaitUntil(
        seconds, [&] { return std::filesystem::exists(path); }, std::chrono::milliseconds(2));
}

RunResult RunGlobe(const RunOptions& options) {
    const std::string dir = MakeTempDir("run");
    const std::string outPath = dir + "/stdout", errPath = dir + "/stderr";
    RunResult result;
    if (!options.withTerminal) {
        // A pipe whose read end is closed before the program writes to it, or one filled first
        // and then never read.
        int pipeFds[2] = {-1, -1};
        if ((options.stderrToDeadPipe || options.stderrToFullPipe) && pipe(pipeFds) != 0)
            pipeFds[0] = pipeFds[1] = -1;
        if (options.stderrToFullPipe && pipeFds[1] >= 0) Fill(pipeFds[1]);
        // Its reader gone before the program starts.
        int outFds[2] = {-1, -1};
        if (options.stdoutToDeadPipe && pipe(outFds) == 0) close(outFds[0]);
        const int pid = fork();
        if (pid == 0) {
            setsid();
            if (pipeFds[0] >= 0) close(pipeFds[0]);
            ExecChild(options, outPath, errPath, true, pipeFds[1], outFds[1]);
        }
        if (outFds[1] >= 0) close(outFds[1]);
        if (pipeFds[1] >= 0) close(pipeFds[1]);
        if (pipeFds[0] >= 0 && options.stderrToDeadPipe) close(pipeFds[0]);
        if (options.whileRunning) options.whileRunning(pid);
        Collect(WaitForExit(pid, options.timeoutSeconds), result);
        if (pipeFds[0] >= 0 && options.stderrToFullPipe) close(pipeFds[0]);
        result.err = ReadAll(errPath);
    } else {
        // A raw terminal so the bytes read back are exactly the bytes written; or one as a shell
        // leaves it, which echoes what is typed and turns Ctrl+C into SIGINT.
        struct termios modes {};
        cfmakeraw(&modes);
        if (options.cookedTerminal) {
            modes.c_iflag = ICRNL | IXON;
            modes.c_oflag = OPOST | ONLCR;
            modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
            modes.c_cc[VINTR] = 3;
        }
        int master = -1;
        const int pid = forkpty(&master, nullptr, &modes, nullptr);
        if (pid == 0) ExecChild(options, outPath, errPath, false, -1);
        if (options.terminalStopsReading) {
            // Filled from the program's side, so that its next write to the terminal blocks.
            const int side = open(ptsname(master), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (side >= 0) {
                Fill(side);
                close(side);
            }
        }
        if (options.whileRunning) options.whileRunning(pid);
        const auto start = std::chrono::steady_clock::now();
        auto typed = options.typed;
        // Read until the child closes its side; EIO marks the end on Linux.
        char buffer[4096];
        while (!options.terminalStopsReading) {
            int wait = options.timeoutSeconds * 1000;
            if (!typed.empty()) {
                const double due =
                    typed.front().first -
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (due <= 0) {
                    if (write(master, typed.front().second.data(), typed.front().second.size()) <
                        0) {
                    }
                    typed.erase(typed.begin());
                    continue;
                }
                wait = static_cast<int>(due * 1000) + 1;
            }
            struct pollfd p {
                master, POLLIN, 0
            };
            const int ready = poll(&p, 1, wait);
            if (ready == 0 && !typed.empty()) continue;
            if (ready <= 0) break;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            result.tty.append(buffer, static_cast<std::size_t>(n));
        }
        Collect(WaitForExit(pid, options.timeoutSeconds), result);
        if (options.terminalStopsReading) result.tty = "(not read)";
        struct termios after {};
        result.ttyModesKept = tcgetattr(master, &after) == 0 && after.c_iflag == modes.c_iflag &&
                              after.c_oflag == modes.c_oflag && after.c_lflag == modes.c_lflag;
        close(master);
    }
    result.out = ReadAll(outPath);
    std::filesystem::remove_all(dir);
    return result;
}
