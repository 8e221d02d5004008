// The POSIX host: the text screen on the controlling terminal (else standard error), SIGINT,
// SIGTERM, SIGHUP and SIGQUIT as the break key (with a deadline, and a second one ends at once),
// the command line from the kernel, the monotonic clock and files. Linked into the desktop
// binary and the unit tests.
#include "platform/core/host.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "platform/core/console_feed.h"
#include "platform/core/exit_hooks.h"
#include "platform/core/printable.h"
#include "platform/core/whole_file.h"
#include "platform/hosts/cli/command_line.h"

namespace {

int textScreen = STDERR_FILENO;
// GLOBE_KEYLOG: a file beside its name, put in place on the way out; or a FIFO or a device,
// written as it is.
WholeFile keyLogFile;
long keyLogBytes = 0;
int keyLogDevice = -1;
// While the libraries are kept quiet: the program's own standard output and error, kept aside
// while /dev/null stands in their place.
int ownStdout = -1, ownStderr = -1;

// Where the program's own writes to `fd` go.
int Own(int fd) {
    if (fd == STDERR_FILENO && ownStderr >= 0) return ownStderr;
    if (fd == STDOUT_FILENO && ownStdout >= 0) return ownStdout;
    return fd;
}

struct WatchedSignal {
    int number;
    bool watched;
    struct sigaction previous;
};
// The break signals: Ctrl+C, kill's default, the terminal closing, Ctrl+\. Each ends a run as
// the break key does, so a recording is finished whole however the run is ended.
WatchedSignal watchedSignals[] = {
    {SIGINT, false, {}}, {SIGTERM, false, {}}, {SIGHUP, false, {}}, {SIGQUIT, false, {}}};

// After a break signal the process has this long to end by itself (an X server that never
// answers, a write that never completes); then, or at a second break signal, it ends at once.
constexpr unsigned kEndDeadlineSeconds = 3;

// The terminal echoed the break's "^C" and nothing has been written on it since.
volatile std::sig_atomic_t breakEchoed = 0;
// The break signal that came first, 0 before any.
volatile std::sig_atomic_t breakSignal = 0;

// What puts things back when the process ends at once (async-signal-safe).
void (*forcedEndHooks[4])() = {};

// The files a forced end finishes and puts in place (HostKeepOnForcedEnd). Each part is filled
// in whole before `current` names it, so a handler never reads one half written.
struct KeptPart {
    long size = 0;
    unsigned char trailer[32] = {}, patch[32] = {};
    std::size_t trailerLength = 0, patchLength = 0;
    long patchAt = -1;
    char line[256] = {};
};
struct Kept {
    std::atomic<bool> used{false};
    int fd = -1;
    char partial[4096] = {}, path[4096] = {};
    KeptPart parts[2];
    std::atomic<int> current{-1};      // the part a forced end uses; -1: nothing whole yet
    std::atomic<bool> writing{false};  // a write of it is under way
    std::atomic<pid_t> writer{0};      // on this thread
};
Kept kept[2];
// Set by the forced end: the encoders go on writing while it works, and must publish no more,
// or a part it is reading could be filled in anew under it.
std::atomic<bool> keepingNow{false};

// Async-signal-safe: each file cut back to its last whole part, ended there and put at its name.
// The file's offset is moved past the ending first: an encoder still writing (it writes at that
// offset) then writes after the ending, where no decoder looks, never over it.
void KeepFilesNow() {
    for (Kept& k : kept) {
        if (!k.used.load()) continue;
        // A write under way on another thread ends first (keepingNow is set, so none begins):
        // cut before it, it would land after the ending. On this thread it never resumes.
        for (int i = 0; i < 500 && k.writing.load() && k.writer.load() != gettid(); ++i) {
            const timespec ms{0, 1000000};
            nanosleep(&ms, nullptr);
        }
        const int c = k.current.load();
        if (c < 0) {
            unlink(k.partial);
            continue;
        }
        const KeptPart part = k.parts[c];
        const bool whole =
            lseek(k.fd, part.size + static_cast<off_t>(part.trailerLength), SEEK_SET) >= 0 &&
            ftruncate(k.fd, part.size) == 0 &&
            pwrite(k.fd, part.trailer, part.trailerLength, part.size) ==
                static_cast<ssize_t>(part.trailerLength) &&
            (part.patchAt < 0 || pwrite(k.fd, part.patch, part.patchLength, part.patchAt) ==
                                     static_cast<ssize_t>(part.patchLength)) &&
            rename(k.partial, k.path) == 0;
        if (whole) {
            HostSignalDiagnostic(part.line);
        } else {
            unlink(k.partial);
        }
    }
}

// Whether the terminal that is the text screen echoes control characters as ^X.
bool TerminalEchoesControls() {
    termios modes{};
    return textScreen != STDERR_FILENO && tcgetattr(textScreen, &modes) == 0 &&
           (modes.c_lflag & ECHO) != 0 && (modes.c_lflag & ECHOCTL) != 0;
}

// Only async-signal-safe calls: the hooks put the terminal back, then the process dies of the
// signal as it would have without a handler.
[[noreturn]] void EndNow(int number, const char* why) {
    keepingNow.store(true);
    HostSignalDiagnostic(why);
    for (void (*hook)() : forcedEndHooks)
        if (hook != nullptr) hook();
    KeepFilesNow();
    signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(number);
    _exit(128 + number);
}

extern "C" void OnDeadline(int) {
    EndNow(breakSignal != 0 ? breakSignal : SIGTERM, "did not end in time after the signal; ended");
}

extern "C" void OnBreakSignal(int number, siginfo_t* info, void*) {
    if (breakSignal != 0) EndNow(number, "a second signal: ended at once");
    breakSignal = number;
    // Ctrl+C typed on the terminal: the kernel sends it, and has echoed it if the terminal
    // echoes control characters (tcgetattr is safe in a handler).
    if (number == SIGINT && info != nullptr && info->si_code == SI_KERNEL &&
        TerminalEchoesControls())
        breakEchoed = 1;
    NoteBreak();  // only sets a flag
    alarm(kEndDeadlineSeconds);
}

// Without SA_RESTART: a call blocked on a pipe, a FIFO or a terminal returns (EINTR), so the
// run can end; what would only retry it gives up once a break signal came (WriteAll).
void WatchBreak() {
    struct sigaction deadline {};
    deadline.sa_handler = OnDeadline;
    sigemptyset(&deadline.sa_mask);
    sigaction(SIGALRM, &deadline, nullptr);
    for (WatchedSignal& s : watchedSignals) {
        struct sigaction current {};
        sigaction(s.number, nullptr, &current);
        // A signal the parent set to ignored (nohup, background jobs) stays ignored.
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_sigaction = OnBreakSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO;
        if (sigaction(s.number, &action, &s.previous) == 0) s.watched = true;
    }
}

void StopWatchingBreak() {
    for (WatchedSignal& s : watchedSignals) {
        if (s.watched) sigaction(s.number, &s.previous, nullptr);
        s.watched = false;
    }
}

bool WriteAll(int fd, std::string_view bytes);

// Before anything more reaches the terminal where the break's "^C" was echoed: back to the start
// of its line, so that what follows covers the echo and the break writes its "^C" after it,
// whole (the report, a `globe:` line, then "^C", as a signal sent by other means shows them).
void CoverEcho(int fd) {
    if (breakEchoed == 0 || !isatty(fd)) return;
    breakEchoed = 0;
    WriteAll(textScreen, "\r");
}

// Once a break signal came, no write may hold the ending up: a terminal that stopped reading (a
// stalled SSH link, Ctrl+S) or a pipe nobody empties would block it for good. What cannot go
// within this long is dropped.
constexpr long kEndingWriteNs = 200'000'000;

long NanosecondsNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Async-signal-safe. A pipe or terminal is written through a non-blocking description of our
// own (/proc/self/fd/N opened anew): O_NONBLOCK on the inherited one would change it for the
// shell that shares it. A socket is sent to without waiting; a regular file never blocks, and is
// written as it is (a new description would write at its start).
bool WriteWithin(int fd, std::string_view bytes) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    const bool socket = S_ISSOCK(st.st_mode);
    int out = fd;
    if (!socket && !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
        char path[32] = "/proc/self/fd/";
        char digits[12];
        int n = 0;
        for (unsigned v = static_cast<unsigned>(fd); n == 0 || v > 0; v /= 10)
            digits[n++] = static_cast<char>('0' + v % 10);
        std::size_t at = std::strlen(path);
        while (n > 0) path[at++] = digits[--n];
        path[at] = '\0';
        out = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (out < 0) return false;
    }
    const long end = NanosecondsNow() + kEndingWriteNs;
    while (!bytes.empty()) {
        const ssize_t n = socket ? send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                                 : write(out, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        const long left = end - NanosecondsNow();
        if ((errno != EAGAIN && errno != EINTR) || left <= 0) break;
        struct pollfd p {
            out, POLLOUT, 0
        };
        poll(&p, 1, static_cast<int>(left / 1'000'000) + 1);
    }
    if (out != fd) close(out);
    return bytes.empty();
}

// False if not all of it could be written: the stream is gone, or a break signal came and the
// rest could not go in time (WriteWithin).
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty() && breakSignal == 0) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return bytes.empty() || WriteWithin(fd, bytes);
}

}  // namespace

void HostStart() {
    static bool started = false;
    if (started) return;
    started = true;
    // A standard descriptor started closed would be taken by the next file opened (the key log,
    // the X connection), and text meant for it would land there: give it /dev/null first.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) != fd) break;
    // A diagnostic on a pipe whose reader has gone is dropped; the run goes on. A write past the
    // file size limit (ulimit -f) fails as on a full disk, reported, rather than killing the run.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) textScreen = tty;
    WatchBreak();
}

void HostWriteTextScreen(std::string_view bytes) {
    CoverEcho(Own(textScreen));
    WriteAll(Own(textScreen), bytes);
}

bool HostBreakEchoed() {
    return breakEchoed != 0;
}

void HostDiagnostic(std::string_view message) {
    std::string line = "globe: ";
    line.append(message);
    line += '\n';
    CoverEcho(Own(STDERR_FILENO));
    WriteAll(Own(STDERR_FILENO), line);
}

void HostSignalDiagnostic(const char* message) {
    // One write, so that a stream that takes nothing costs the ending one wait, not three.
    char line[256] = "globe: ";
    std::size_t n = std::strlen(line);
    for (; *message != '\0' && n + 2 < sizeof line; ++message) line[n++] = *message;
    line[n++] = '\n';
    WriteAll(Own(STDERR_FILENO), std::string_view(line, n));
}

void HostQuietLibraries(bool quiet) {
    if (quiet == (ownStderr >= 0)) return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (quiet) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;  // then they may speak; nothing else changes
        ownStdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        ownStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
        return;
    }
    if (ownStdout >= 0) dup2(ownStdout, STDOUT_FILENO);
    if (ownStderr >= 0) dup2(ownStderr, STDERR_FILENO);
    if (ownStdout >= 0) close(ownStdout);
    if (ownStderr >= 0) close(ownStderr);
    ownStdout = ownStderr = -1;
}

void HostReadCommandLine(const std::vector<const Setting*>& table) {
    // The C++ entry point takes no arguments, as the original's did: the kernel has them.
    std::string text;
    const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        close(fd);
    }
    std::vector<std::string> args;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find('\0', pos);
        args.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    if (!args.empty()) args.erase(args.begin());  // the program's own name
    ReadCommandLine(args, table);
}

void HostExit(int status) {
    HostQuietLibraries(false);
    RunExitHooks();
    std::string error;
    if (keyLogFile.IsOpen() && keyLogBytes == 0)
        keyLogFile.Abandon();  // no key read: nothing to say
    if (keyLogFile.IsOpen() && !keyLogFile.Commit(error)) {
        HostDiagnostic(error);
        if (status == 0) status = 3;
    }
    StopWatchingBreak();
    std::exit(status & 0xFF);
}

void HostOnForcedEnd(void (*restore)()) {
    for (auto& hook : forcedEndHooks) {
        if (hook == restore) return;
        if (hook == nullptr) {
            hook = restore;
            return;
        }
    }
}

int HostKeepOnForcedEnd(std::FILE* file, const std::string& partial, const std::string& path) {
    if (partial.size() >= sizeof Kept::partial || path.size() >= sizeof Kept::path) return -1;
    for (int i = 0; i < static_cast<int>(std::size(kept)); ++i) {
        Kept& k = kept[i];
        if (k.used.load()) continue;
        k.fd = fileno(file);
        std::memcpy(k.partial, partial.c_str(), partial.size() + 1);
        std::memcpy(k.path, path.c_str(), path.size() + 1);
        k.current.store(-1);
        k.used.store(true);
        return i;
    }
    return -1;
}

void HostPublishForcedEndKeep(int handle, const ForcedEndKeep& keep) {
    if (handle < 0 || keepingNow.load() || keep.trailer.size() > sizeof KeptPart::trailer ||
        keep.patch.size() > sizeof KeptPart::patch)
        return;
    Kept& k = kept[handle];
    const int next = k.current.load() == 0 ? 1 : 0;
    KeptPart& part = k.parts[next];
    part.size = keep.size;
    std::copy(keep.trailer.begin(), keep.trailer.end(), part.trailer);
    part.trailerLength = keep.trailer.size();
    std::copy(keep.patch.begin(), keep.patch.end(), part.patch);
    part.patchLength = keep.patch.size();
    part.patchAt = keep.patchAt;
    const std::size_t n = std::min(keep.line.size(), sizeof part.line - 1);
    std::copy_n(keep.line.begin(), n, part.line);
    part.line[n] = '\0';
    k.current.store(next);
}

bool HostKeptWriteBegins(int handle) {
    if (handle < 0) return true;
    Kept& k = kept[handle];
    k.writer.store(gettid());
    k.writing.store(true);
    // After the flag: either the forced end sees the write under way and waits for it, or the
    // write sees the forced end and does not happen.
    if (!keepingNow.load()) return true;
    k.writing.store(false);
    return false;
}

void HostKeptWriteEnds(int handle) {
    if (handle >= 0) kept[handle].writing.store(false);
}

void HostForgetOnForcedEnd(int handle) {
    if (handle >= 0) kept[handle].used.store(false);
}

bool HostEndingAtOnce() {
    return keepingNow.load();
}

unsigned HostProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));  // what taskset or a container allows
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

double HostNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void HostSleep(double seconds) {
    if (seconds <= 0) return;
    timespec pause{
        static_cast<time_t>(seconds),
        static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// A file being written holds an exclusive lock (flock) on it until it is closed: a file with no
// lock is one a killed run left.
NewFile HostCreateNewFile(const std::string& path, std::string& error, std::FILE** opened) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return NewFile::Exists;
        error = std::strerror(errno);
        return NewFile::Failed;
    }
    if (opened == nullptr) {
        close(fd);
        return NewFile::Created;
    }
    // Another run may have taken it for stale between the open and the lock, and removed it.
    struct stat made {
    }, named{};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &made) != 0 ||
        lstat(path.c_str(), &named) != 0 || made.st_ino != named.st_ino ||
        made.st_dev != named.st_dev) {
        close(fd);
        return NewFile::Exists;
    }
    *opened = fdopen(fd, "wb");
    if (*opened == nullptr) {
        error = std::strerror(errno);
        close(fd);
        unlink(path.c_str());
        return NewFile::Failed;
    }
    return NewFile::Created;
}

bool HostRemoveIfStale(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {
    }, named{};
    const bool stale = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
                       S_ISREG(opened.st_mode) && lstat(path.c_str(), &named) == 0 &&
                       opened.st_ino == named.st_ino && opened.st_dev == named.st_dev &&
                       unlink(path.c_str()) == 0;
    close(fd);
    return stale;
}

std::string HostOpenFilePath(std::FILE* file) {
    const std::string link = "/proc/self/fd/" + std::to_string(fileno(file));
    char where[4096];
    const ssize_t n = readlink(link.c_str(), where, sizeof where);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof where) || where[0] != '/') return "";
    // Only if that name is this very file (a removed one reads "... (deleted)", which may be
    // someone else's name).
    const std::string path(where, static_cast<std::size_t>(n));
    struct stat opened {
    }, named{};
    if (fstat(fileno(file), &opened) != 0 || lstat(path.c_str(), &named) != 0 ||
        opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
        return "";
    return path;
}

bool HostPrepareFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "is not a folder and cannot be made one";
        return false;
    }
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        error = std::string("is not writable: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool HostCanReadWrite(const char* path) {
    return access(path, R_OK | W_OK) == 0;
}

bool HostOpenKeyLog(const std::string& path, std::string& error) {
    if (NotAFileToReplace(path) == nullptr) return keyLogFile.Open(path, error);
    // A FIFO, a device or a descriptor the process has open (/dev/stdout): written as it is, at
    // its end, and a FIFO nobody reads is refused rather than waited for.
    keyLogDevice = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (keyLogDevice < 0) {
        error = errno == ENXIO ? "nothing reads that FIFO" : std::strerror(errno);
        return false;
    }
    fcntl(keyLogDevice, F_SETFL, fcntl(keyLogDevice, F_GETFL) & ~O_NONBLOCK);
    return true;
}

bool HostLogKey(unsigned char key, std::string& error) {
    char line[8];
    const int n = std::snprintf(line, sizeof line, "%u\n", key);
    const std::string_view text(line, static_cast<std::size_t>(n));
    if (keyLogDevice >= 0) {
        if (WriteAll(keyLogDevice, text) || breakSignal != 0) return true;
        error = std::string("cannot write the key log: ") + std::strerror(errno);
        close(keyLogDevice);
        keyLogDevice = -1;
        return false;
    }
    if (!keyLogFile.IsOpen()) return true;
    std::FILE* file = keyLogFile.File();
    if (std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0) {
        keyLogBytes += n;
        return true;
    }
    error =
        "cannot write the key log " + Printable(keyLogFile.Path()) + ": " + std::strerror(errno);
    std::string ignored;
    if (!keyLogFile.CutBack(keyLogBytes, ignored)) keyLogFile.Abandon();  // else to its last line
    return false;
}
