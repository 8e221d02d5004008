// Xlib's own handler would print its message and exit with status 1, which the graphics service
// uses for drawing without graphics; this says plainly what happened and uses a status of its own.
// SDL loads the same libX11, so the handler applies to its connection.
#include "platform/adapters/window/x11.h"
// Before Xlib, which defines Status (a parameter name there) as a macro.
#include "platform/console.h"
#include "platform/host.h"
// clang-format off
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
// clang-format on

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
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

int X11ProtocolErrors(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Errors come with the replies: wait for those to all that was sent.
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        XSync(info.info.x11.display, False);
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

bool X11RendersDirectly(const char* display) {
    Display* x = XOpenDisplay(display);
    if (x == nullptr) return true;
    int opcode = 0, event = 0, error = 0;
    const bool direct = XQueryExtension(x, "DRI3", &opcode, &event, &error) ||
                        XQueryExtension(x, "DRI2", &opcode, &event, &error);
    XCloseDisplay(x);
    return direct;
}

int X11ColourMapDepth(const char* display) {
    Display* x = XOpenDisplay(display);
    if (x == nullptr) return 0;
    const Visual* visual = DefaultVisual(x, DefaultScreen(x));
    const int depth = visual->c_class == TrueColor || visual->c_class == DirectColor
                          ? 0
                          : DefaultDepth(x, DefaultScreen(x));
    XCloseDisplay(x);
    return depth;
}

std::vector<Area> X11Monitors(Display* display) {
    std::vector<Area> monitors;
    int count = 0;
    XineramaScreenInfo* heads =
        XineramaIsActive(display) ? XineramaQueryScreens(display, &count) : nullptr;
    for (int i = 0; i < count; ++i)
        monitors.push_back(Area{heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height});
    if (heads != nullptr) XFree(heads);
    return monitors;
}

bool X11Composited(const char* display) {
    Display* x = XOpenDisplay(display);
    if (x == nullptr) return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x));
    const bool composited = XGetSelectionOwner(x, XInternAtom(x, name.c_str(), False)) != 0;
    XCloseDisplay(x);
    return composited;
}

void EndX11CreationGuard() {
    XSetErrorHandler(previousErrorHandler);
    if (guarding) sigaction(SIGSEGV, &previousSegv, nullptr);
    guarding = false;
}

bool X11DisplayLost() {
    return lost;
}

static_assert(sizeof(WindowPoint) == sizeof(XPoint) && alignof(WindowPoint) == alignof(XPoint));
static_assert(sizeof(WindowRect) == sizeof(XRectangle) &&
              alignof(WindowRect) == alignof(XRectangle));

bool X11Drawing::Open(SDL_Window* window) {
    Close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    return OpenOn(info.info.x11.display, info.info.x11.window);
}

bool X11Drawing::OpenOn(Display* display, unsigned long window) {
    Close();
    // Pixel values made from the visual's channel masks (a DirectColor visual, as Xvfb's 30-bit
    // one, is taken with its default ramp).
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.visual == nullptr ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
        return false;
    display_ = display;
    window_ = window;
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    return gc_ != nullptr;
}

namespace {

// An 8-bit channel placed in `mask` (a run of bits), rounded to its width.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return ((value * top + 127) / 255) << shift;
}

}  // namespace

std::uint32_t X11Drawing::Pixel(Rgb c) const {
    const auto* visual = static_cast<const Visual*>(visual_);
    if (visual == nullptr) return 0;
    return static_cast<std::uint32_t>(Channel(c.r, visual->red_mask) |
                                      Channel(c.g, visual->green_mask) |
                                      Channel(c.b, visual->blue_mask));
}

void X11Drawing::PutWhole(const Area& area, const std::vector<std::uint32_t>& picture, int x, int y,
                          int width, int height) {
    if (gc_ == nullptr || lost) return;
    XSetForeground(display_, gc_, Pixel(Rgb{0, 0, 0}));
    XFillRectangle(display_, window_, gc_, area.x, area.y, static_cast<unsigned>(area.w),
                   static_cast<unsigned>(area.h));
    if (width <= 0 || height <= 0) return;
    XImage* image = XCreateImage(
        display_, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) return;
    // Xlib frees the data with the image.
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) *
                                                 static_cast<std::size_t>(height)));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return;
    }
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* from = picture.data() + static_cast<std::size_t>(row) * width;
        if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
            std::memcpy(image->data + static_cast<std::size_t>(row) * image->bytes_per_line, from,
                        static_cast<std::size_t>(width) * 4);
        } else {
            for (int col = 0; col < width; ++col) XPutPixel(image, col, row, from[col]);
        }
    }
    XPutImage(display_, window_, gc_, image, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XDestroyImage(image);
}

void X11Drawing::Draw(std::uint32_t pixel, const WindowPoint* points, int pointCount,
                      const WindowRect* rects, int rectCount) {
    if (gc_ == nullptr || lost || pointCount + rectCount == 0) return;
    XSetForeground(display_, gc_, pixel);
    // Xlib splits a long list into requests the server takes.
    if (pointCount > 0)
        XDrawPoints(display_, window_, gc_,
                    const_cast<XPoint*>(reinterpret_cast<const XPoint*>(points)), pointCount,
                    CoordModeOrigin);
    if (rectCount > 0)
        XFillRectangles(display_, window_, gc_,
                        const_cast<XRectangle*>(reinterpret_cast<const XRectangle*>(rects)),
                        rectCount);
}

void X11Drawing::Flush() {
    if (gc_ != nullptr && !lost) XFlush(display_);
}

void X11Drawing::Close() {
    if (gc_ != nullptr && !lost) XFreeGC(display_, gc_);
    gc_ = nullptr;
    display_ = nullptr;
    window_ = 0;
    visual_ = nullptr;
}
