// The terminal adapter's POSIX side: termios, poll, TIOCGWINSZ and signal handlers. Handlers
// only set flags, except the crash handler, which can only write and reset the modes.
#include "platform/adapters/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/core/console_feed.h"
#include "platform/core/host.h"

namespace {

int fd = -1;
bool haveSaved = false;
struct termios saved {};
bool gone = false;
volatile std::sig_atomic_t events = 0;

char crashRestore[256];
std::size_t crashRestoreLength = 0;

struct Watched {
    int number;
    void (*handler)(int);
    bool crash;  // once only, then the default action
    bool on;
    struct sigaction previous;
};

extern "C" void OnResize(int) {
    events = events | kTtyResized;
}
extern "C" void OnSuspend(int) {
    events = events | kTtySuspend;
}
extern "C" void OnResume(int) {
    events = events | kTtyResumed;
}
// Async-signal-safe only: the picture's modes are undone so that the shell is usable.
void RestoreNow() {
    if (crashRestoreLength > 0) (void)!write(fd, crashRestore, crashRestoreLength);
    if (haveSaved) tcsetattr(fd, TCSANOW, &saved);
}

// After a crash the modes are put back, then the signal's own action (a core dump, say) takes
// place.
extern "C" void OnCrash(int number) {
    RestoreNow();
    signal(number, SIG_DFL);
    raise(number);
}

// SIGHUP and SIGQUIT are the host's break signals, watched from the start.
Watched watched[] = {
    {SIGWINCH, OnResize, false, false, {}}, {SIGTSTP, OnSuspend, false, false, {}},
    {SIGCONT, OnResume, false, false, {}},  {SIGSEGV, OnCrash, true, false, {}},
    {SIGBUS, OnCrash, true, false, {}},     {SIGFPE, OnCrash, true, false, {}},
    {SIGILL, OnCrash, true, false, {}},     {SIGABRT, OnCrash, true, false, {}},
};

void Watch(Watched& w) {
    struct sigaction current {};
    sigaction(w.number, nullptr, &current);
    // Inherited as ignored (nohup): stays ignored, as the break signals do.
    if (current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = w.handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = w.crash ? static_cast<int>(SA_RESETHAND) : SA_RESTART;
    if (sigaction(w.number, &action, &w.previous) == 0) w.on = true;
}

void Unwatch(Watched& w) {
    if (w.on) sigaction(w.number, &w.previous, nullptr);
    w.on = false;
}

void NoteFailure() {
    if (errno == EIO || errno == ENXIO || errno == EBADF) gone = true;
}

}  // namespace

bool TtyOpen(std::string& error) {
    if (fd >= 0) return true;
    fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    gone = false;
    return true;
}

void TtyClose() {
    if (fd >= 0) close(fd);
    fd = -1;
    haveSaved = false;
}

void TtyRaw() {
    if (!haveSaved && tcgetattr(fd, &saved) == 0) haveSaved = true;
    if (!haveSaved) return;
    HostOnForcedEnd(RestoreNow);
    struct termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
}

void TtyCooked() {
    if (haveSaved) tcsetattr(fd, TCSANOW, &saved);
}

TtySize TtyGetSize() {
    TtySize size;
    struct winsize ws {};
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0) {
        size.cols = ws.ws_col;
        size.rows = ws.ws_row;
        size.width = ws.ws_xpixel;
        size.height = ws.ws_ypixel;
    }
    return size;
}

std::string TtyRead(double timeout) {
    std::string bytes;
    if (fd < 0 || gone) return bytes;
    struct pollfd p {
        fd, POLLIN, 0
    };
    const int ms = timeout <= 0 ? 0 : static_cast<int>(timeout * 1000 + 0.999);
    if (poll(&p, 1, ms) <= 0) return bytes;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) gone = (p.revents & POLLIN) == 0;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (static_cast<std::size_t>(n) < sizeof buffer) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) NoteFailure();
        break;
    }
    return bytes;
}

std::size_t TtyWriteSome(std::string_view bytes) {
    std::size_t done = 0;
    while (fd >= 0 && !gone && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) NoteFailure();
        break;
    }
    return done;
}

bool TtyWaitWritable(double timeout) {
    if (fd < 0 || gone) return false;
    struct pollfd p {
        fd, POLLOUT, 0
    };
    const int ms = timeout <= 0 ? 0 : static_cast<int>(timeout * 1000 + 0.999);
    return poll(&p, 1, ms) > 0 && (p.revents & POLLOUT) != 0;
}

bool TtyGone() {
    return gone;
}

void TtyWatchSignals(std::string_view restore) {
    crashRestoreLength = std::min(restore.size(), sizeof crashRestore);
    std::memcpy(crashRestore, restore.data(), crashRestoreLength);
    for (Watched& w : watched)
        if (!w.on) Watch(w);
}

void TtyStopWatching() {
    for (Watched& w : watched) Unwatch(w);
    crashRestoreLength = 0;
}

void TtyNoteSuspend() {
    events = events | kTtySuspend;
}

int TtyTakeEvents() {
    const int taken = events;
    events = 0;
    return taken;
}

void TtySuspend() {
    // The shell may have taken the terminal back as soon as the rest of the job stopped; then
    // putting the terminal back stopped this process too (SIGTTOU) and `fg` has continued it
    // since. Stopping again would undo that fg.
    if (events & kTtyResumed) {
        events = events & ~kTtyResumed;
        return;
    }
    // Stop as the default action would, then take the signal again once continued.
    struct sigaction ours {};
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGTSTP, &byDefault, &ours);
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    events = events & ~kTtyResumed;  // this resume is handled by the caller now
}

std::string TtyAskTmux(const char* format, double seconds) {
    const char* pane = HostEnvironment("TMUX_PANE");
    if (pane == nullptr || HostEnvironment("TMUX") == nullptr) return "";
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "";
    const pid_t child = fork();
    if (child == 0) {
        // Its own output on the pipe, nothing from the terminal, nothing on it.
        const int none = open("/dev/null", O_RDWR);
        dup2(none, 0);
        dup2(out[1], 1);
        dup2(none, 2);
        execlp("tmux", "tmux", "display-message", "-p", "-t", pane, format,
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string answer;
    if (child > 0) {
        pollfd p{out[0], POLLIN, 0};
        char buffer[256];
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (answer.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(out[0]);
    return answer.substr(0, answer.find('\n'));
}
