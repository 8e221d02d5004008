// The X server going away, said plainly with a status of its own (Xlib's own handler would print
// its message and exit with status 1, which the graphics service uses for drawing without
// graphics). SDL loads the same libX11, so the handler applies to its connection too.
#include "platform/x11/connection.h"
// Before Xlib, which defines Status (a parameter name there) as a macro.
#include "platform/core/console.h"
#include "platform/core/host.h"
// clang-format off
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
// clang-format on

#include <cstddef>
#include <string_view>

namespace {

constexpr char kLost[] = "the display went away (connection to the X server lost)";

bool lost = false;

int OnDisplayLost(Display*) {
    lost = true;
    HostDiagnostic(kLost);
    // The exit hooks still finish snapshots and recordings; none of them touches the display.
    Halt(4);
}

// The program's own connection to the X server, found before the guard starts; the handler
// only polls it.
int connection = -1;
bool guarding = false;
struct sigaction previousSegv {};

bool IsXConnection(int fd) {
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        peer.sun_family != AF_UNIX)
        return false;
    // A path or an abstract name (which starts with a zero byte) of the server's socket.
    const char* name = peer.sun_path;
    const std::size_t size =
        length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
    const std::string_view text(name, size);
    return text.find("/.X11-unix/X") != std::string_view::npos;
}

// Whether the server has closed the connection (or it broke): then the crash was its going.
bool ConnectionGone() {
    pollfd p{connection, POLLRDHUP, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

extern "C" void OnCrashWhileCreating(int sig) {
    if (ConnectionGone()) {
        HostSignalDiagnostic(kLost);
        _exit(4);
    }
    sigaction(sig, &previousSegv, nullptr);  // a real crash: let it happen as it would have
    raise(sig);
}

}  // namespace

void WatchX11Connection() {
    XSetIOErrorHandler(OnDisplayLost);
}

void SizeX11RequestBuffer() {
    // A frame at 4x is at most about 350 KB of points.
    setenv("XLIBBUFFERSIZE", "512", 0);
}

namespace {

// Protocol errors while the window and its renderer are made (a GL driver that cannot make a
// context on this display: BadValue in X_GLXCreateContext). Xlib's own handler would print its
// message on the silenced standard error and exit with 1.
int protocolErrors = 0;
XErrorHandler previousErrorHandler = nullptr;
int OnProtocolError(Display*, XErrorEvent*) {
    ++protocolErrors;
    return 0;
}

}  // namespace

int X11ProtocolErrors(Display* display) {
    // Errors come with the replies: wait for those to all that was sent.
    if (display != nullptr) XSync(display, False);
    return protocolErrors;
}

void GuardX11Creation() {
    previousErrorHandler = XSetErrorHandler(OnProtocolError);
    connection = -1;
    for (int fd = 3; fd < 1024 && connection < 0; ++fd)
        if (IsXConnection(fd)) connection = fd;
    if (connection < 0) return;  // not a connection we can watch: crashes stay crashes
    struct sigaction action {};
    action.sa_handler = OnCrashWhileCreating;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    guarding = sigaction(SIGSEGV, &action, &previousSegv) == 0;
}

void EndX11CreationGuard() {
    XSetErrorHandler(previousErrorHandler);
    if (guarding) sigaction(SIGSEGV, &previousSegv, nullptr);
    guarding = false;
}

bool X11DisplayLost() {
    return lost;
}
