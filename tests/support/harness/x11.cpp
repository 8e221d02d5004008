// Xvfb and Xlib helpers for the window tests; see x11.h.
#include "support/harness/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/harness/process.h"
#include "support/harness/wait.h"

namespace {

// Starts an X server as a child process, opens an Xlib connection to it, and finds, inspects and
// drives other programs' windows over that connection. Both constructors choose a display name,
// start the server and end in Connect(), which sets display_ or leaves it null. WaitForWindow()
// checks for null, but calls such as Capture() use the connection directly, so they need a server
// that answered. The wait calls search the window tree and return ids that the other calls take.
// Key and pointer input goes through xdotool in a shell instead.
Display* D(void* p) {
    return static_cast<Display*>(p);
}

// Xlib's default handler ends the process on a protocol error. Windows here belong to other
// programs and can vanish between being listed and being queried, so errors are ignored and the
// failed call's return value tells.
int QuietErrors(Display*, XErrorEvent*) {
    return 0;
}

// Returns 0 when the window carries no _NET_WM_PID, which FindNamed() never takes for a match
// because it compares only with a nonzero pid.
long WindowPid(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        // Xlib hands out 32-bit property items as an array of long, even where long has 64 bits,
        // hence the cast.
        if (count == 1) pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

// The window's title: WM_NAME, else _NET_WM_NAME (all some programs set, weston among them).
std::string TitleOf(Display* d, Window w) {
    std::string title;
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name != nullptr) {
        title = name;
        XFree(name);
        return title;
    }
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so at most 1024 bytes of the title are read.
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 256, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

// Whether window `w` is more than a helper window (Qt keeps 1x1 and 3x3 ones beside its own).
bool Sizable(Display* d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.width > 100 && a.height > 100;
}

bool Viewable(Display* d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// The first viewable window below `w` titled `title` (of process `pid`, where not 0): a program
// may keep unmapped windows of the same title (GTK's and Qt's helpers).
Window FindNamed(Display* d, Window w, const std::string& title, int pid) {
    // An empty title matches by pid and size alone; with pid 0 as well, nothing matches.
    const bool named = title.empty() ? pid != 0 && Sizable(d, w) : TitleOf(d, w) == title;
    if (named && (pid == 0 || WindowPid(d, w) == pid) && Viewable(d, w)) return w;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        // Depth first: a window is tested before its children, and the search stops at the first
        // match, so the child list is still freed below.
        for (unsigned int i = 0; i < n && found == 0; ++i)
            found = FindNamed(d, children[i], title, pid);
        if (children != nullptr) XFree(children);
    }
    return found;
}

}  // namespace

XServer::XServer(const char* geometry, const std::string& authFile, bool anyone) {
    // The handler is global to the process, not tied to one connection, so it is in place before
    // the first connection is opened.
    XSetErrorHandler(QuietErrors);
    // Starting from the pid keeps test processes running side by side from all trying the same
    // number first: pid 1234 starts at 90 + 34, display :124.
    name_ = FreeName(90 + getpid() % 50);
    // Xvfb sees the authority file, and so does this connection: Xlib reads XAUTHORITY when it
    // connects.
    const char* before = std::getenv("XAUTHORITY");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    const std::string kept = before != nullptr ? before : "";
    if (!authFile.empty()) {
        const std::string cookie =
            "xauth -q -f '" + authFile + "' add " + name_ +
            " . $(od -An -N16 -tx1 /dev/urandom | tr -d ' \\n') >/dev/null 2>&1";
        // Without a cookie no server is started: pid_ stays -1 and display_ null, so Running() is
        // false and WaitForWindow() returns 0.
        if (std::system(cookie.c_str()) != 0) return;
        setenv("XAUTHORITY", authFile.c_str(), 1);
    }
    pid_ = fork();
    if (pid_ == 0) {
        if (anyone)
            execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", geometry, "-nolisten", "tcp",
                   "-noreset", "-ac", static_cast<char*>(nullptr));
        else if (authFile.empty())
            execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", geometry, "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
        else
            execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", geometry, "-nolisten", "tcp",
                   "-noreset", "-auth", authFile.c_str(), static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit skips the exit handlers and stdio buffers copied from
        // the test process; Connect() then sees the child end and stops waiting.
        _exit(127);
    }
    // Restores XAUTHORITY when the constructor returns, which is after Connect() has opened the
    // display with the new file.
    struct PutBack {
        bool set;
        std::string value;
        ~PutBack() {
            if (!set) return;
            if (value.empty())
                unsetenv("XAUTHORITY");
            else
                setenv("XAUTHORITY", value.c_str(), 1);
        }
    } putBack{!authFile.empty(), kept};
    Connect();
}

// Xephyr is itself a client of `host`, so the host has to be running first and must outlast this
// server.
XServer::XServer(const XServer& host, const std::vector<std::string>& monitors) {
    XSetErrorHandler(QuietErrors);
    name_ = FreeName(400 + getpid() % 50);
    std::vector<std::string> args = {"/usr/bin/Xephyr", name_};
    int left = 0;
    for (const std::string& m : monitors) {
        // Each monitor starts where the previous one ends; stoi reads the width and stops at the
        // "x". "800x600" and "1024x768" become "800x600+0+0" and "1024x768+800+0".
        args.insert(args.end(), {"-screen", m + "+" + std::to_string(left) + "+0"});
        left += std::stoi(m);
    }
    args.insert(args.end(), {"+xinerama", "-nolisten", "tcp", "-noreset"});
    pid_ = Spawn(args, {"DISPLAY=" + host.Name(), "PATH=/usr/bin:/bin"});
    Connect();
}

// A lock file without a socket also counts as taken, since a server may be starting up or have
// left it behind.
std::string XServer::FreeName(int first) {
    for (int n = first;; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
}

void XServer::Connect() {
    WaitUntil(
        kPatience,
        [&] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            return (display_ = XOpenDisplay(name_.c_str())) != nullptr;
        },
        std::chrono::milliseconds(20));
}

double XServer::CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields 14 and 15, counted after the command name's closing parenthesis.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    // With 100 ticks a second, 150 user and 50 system ticks give 2.0 seconds.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

XServer::~XServer() {
    Kill();
}

// The connection is closed first, while the server can still answer; Xlib treats a lost connection
// as fatal. Resetting both members makes a second call harmless, as when the destructor follows an
// explicit Kill().
void XServer::Kill() {
    if (display_ != nullptr) XCloseDisplay(D(display_));
    display_ = nullptr;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

unsigned long XServer::WaitForWindow(const std::string& title, double seconds, int pid) {
    if (display_ == nullptr) return 0;
    Window w = 0;
    const bool shown = WaitUntil(
        seconds,
        [&] {
            XSync(D(display_), False);
            w = FindNamed(D(display_), DefaultRootWindow(D(display_)), title, pid);
            XWindowAttributes attributes;
            return w != 0 && XGetWindowAttributes(D(display_), w, &attributes) &&
                   attributes.map_state == IsViewable;
        },
        std::chrono::milliseconds(10));
    return shown ? w : 0;
}

unsigned long XServer::WaitForPicture(const std::string& title, double seconds, int pid) {
    std::vector<std::uint32_t> rgb;
    int width = 0, height = 0;
    unsigned long w = 0;
    const bool shown = WaitUntil(
        seconds,
        [&] {
            w = WaitForWindow(title, 0, pid);
            return w != 0 && Capture(w, width, height, rgb) &&
                   std::any_of(rgb.begin(), rgb.end(), [](std::uint32_t c) { return c != 0; });
        },
        std::chrono::milliseconds(5));
    return shown ? w : 0;
}

bool XServer::Capture(unsigned long window, int& width, int& height,
                      std::vector<std::uint32_t>& rgb) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(D(display_), window, &a)) return false;
    XImage* image = XGetImage(D(display_), window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    // XGetImage fails, for instance, when the window is no longer viewable. The outputs are still
    // untouched then.
    if (image == nullptr) return false;
    width = a.width;
    height = a.height;
    rgb.resize(static_cast<std::size_t>(width) * height);
    // Each channel from the pixel by its mask, widened to 8 bits (16- and 30-bit screens).
    auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
        // A zero mask has no set bit for the shift search below to stop at.
        if (mask == 0) return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const unsigned long top = mask >> shift;
        // Adding top / 2 rounds to nearest. For a 5-bit channel top is 31: 31 gives 255, and 15
        // gives (3825 + 15) / 31 = 123.
        return static_cast<std::uint32_t>((((pixel & mask) >> shift) * 255 + top / 2) / top);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            rgb[static_cast<std::size_t>(y) * width + x] = channel(p, image->red_mask) << 16 |
                                                           channel(p, image->green_mask) << 8 |
                                                           channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

std::string XServer::Title(unsigned long window) {
    return TitleOf(D(display_), window);
}

bool XServer::MinimumSize(unsigned long window, int& width, int& height) {
    XSizeHints hints{};
    long supplied = 0;
    // Without the PMinSize flag the minimum fields mean nothing, so width and height are left as
    // they were.
    if (!XGetWMNormalHints(D(display_), window, &hints, &supplied) || !(hints.flags & PMinSize))
        return false;
    width = hints.min_width;
    height = hints.min_height;
    return true;
}

void XServer::Close(unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(D(display_), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(D(display_), "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. This only asks: the program decides whether to close.
    XSendEvent(D(display_), window, False, NoEventMask, &e);
    XFlush(D(display_));
}

void XServer::Resize(unsigned long window, int width, int height) {
    XResizeWindow(D(display_), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // On return the server has handled the request, but the program may not have redrawn yet.
    XSync(D(display_), False);
}

bool XServer::Keys(unsigned long window, const std::string& keys) {
    const std::string display = "DISPLAY=" + name_ + " timeout 30 xdotool ";
    // Focus first and check it took: keys typed through XTEST go to the focused window.
    const bool focused = WaitUntil(
        kPatience,
        [&] {
            const std::string focus =
                display + "windowfocus " + std::to_string(window) + " >/dev/null 2>&1";
            if (std::system(focus.c_str()) != 0) { /* the window may not take focus yet */
            }
            XSync(D(display_), False);
            Window current = 0;
            int revert = 0;
            XGetInputFocus(D(display_), &current, &revert);
            return current == window;
        },
        std::chrono::milliseconds(40));
    if (!focused) return false;
    const std::string command = display + "key --delay 30 " + keys + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool XServer::MovePointer(int x, int y) {
    const std::string command = "DISPLAY=" + name_ + " xdotool mousemove " + std::to_string(x) +
                                " " + std::to_string(y) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The top byte of each cursor pixel is its alpha, so one pixel that is not fully transparent
// counts as shown. If the image can't be fetched, the pointer is taken as shown.
bool XServer::PointerShown() {
    XFixesCursorImage* image = XFixesGetCursorImage(D(display_));
    if (image == nullptr) return true;
    bool shown = false;
    for (int i = 0; i < image->width * image->height && !shown; ++i)
        shown = (image->pixels[i] & 0xFF000000ul) != 0;
    XFree(image);
    return shown;
}

unsigned long XServer::MakeWindow(int width, int height) {
    Display* d = D(display_);
    const Window w =
        XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(d, w);
    // The id may be handed to another program, so the server must know the window before this
    // returns.
    XSync(d, False);
    return w;
}

void XServer::DestroyWindow(unsigned long window) {
    XDestroyWindow(D(display_), window);
    XSync(D(display_), False);
}

unsigned long XServer::Root() {
    return DefaultRootWindow(D(display_));
}
