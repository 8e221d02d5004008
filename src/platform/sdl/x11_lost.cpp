// Xlib's own handler would print its message and exit with status 1, which the graphics service
// uses for drawing without graphics; this says plainly what happened and uses a status of its own.
// SDL loads the same libX11, so the handler applies to its connection. Called by window.cpp.
#include "platform/sdl/x11_lost.h"
// Before Xlib, which defines Status (a parameter name there) as a macro.
#include "platform/console.h"
#include "platform/host.h"
// clang-format off
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kLost[] = "the display went away (connection to the X server lost)";

int OnDisplayLost(Display*) {
    HostDiagnostic(kLost);
    // The exit hooks still finish snapshots and recordings; none of them touches the display.
    Halt(4);
}

// The local server's socket, set before the guard starts; the handler only connects to it.
sockaddr_un serverSocket{};
bool guarding = false;
struct sigaction previousSegv {};

bool ServerAnswers() {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return true;  // cannot tell: assume it does
    const bool answers =
        connect(fd, reinterpret_cast<const sockaddr*>(&serverSocket), sizeof serverSocket) == 0;
    close(fd);
    return answers;
}

extern "C" void OnCrashWhileCreating(int sig) {
    if (!ServerAnswers()) {
        static const char line[] =
            "globe: the display went away (connection to the X server lost)\n";
        if (write(STDERR_FILENO, line, sizeof line - 1) < 0) { /* nothing more can be done */
        }
        _exit(4);
    }
    sigaction(sig, &previousSegv, nullptr);  // a real crash: let it happen as it would have
    raise(sig);
}

}  // namespace

void WatchX11Connection() {
    XSetIOErrorHandler(OnDisplayLost);
}

void GuardX11Creation(const char* display) {
    // Only a local display ":N" (or ":N.S", "unix:N") has a socket to ask.
    const char* colon = display == nullptr ? nullptr : std::strchr(display, ':');
    if (colon == nullptr || (colon != display && std::strncmp(display, "unix:", 5) != 0)) return;
    const int number = std::atoi(colon + 1);
    serverSocket.sun_family = AF_UNIX;
    std::snprintf(serverSocket.sun_path, sizeof serverSocket.sun_path, "/tmp/.X11-unix/X%d",
                  number);
    struct sigaction action {};
    action.sa_handler = OnCrashWhileCreating;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    guarding = sigaction(SIGSEGV, &action, &previousSegv) == 0;
}

void EndX11CreationGuard() {
    if (guarding) sigaction(SIGSEGV, &previousSegv, nullptr);
    guarding = false;
}
