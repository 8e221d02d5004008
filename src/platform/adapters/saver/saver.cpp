// The X11 saver. The picture fills the given window as the desktop window's does (largest whole
// factor, centred on black), a window smaller than it (a settings dialog's preview) the largest 4:3
// picture that fits with every dot kept. It refits when the window changes size and ends with
// status 0, writing nothing, when the window goes away or on SIGTERM, SIGINT or SIGHUP (the
// daemon ends its hacks so). It reads no input: the window is not the program's, and the
// daemon owns the keyboard and the pointer. Drawing is the window's CPU path on X11: only what
// changed (fills.h), the whole picture as one image.
#include "platform/adapters/saver/saver.h"

#include <algorithm>
#include <csignal>
#include <string_view>
#include <vector>

#include "platform/adapters/saver/saver_settings.h"
#include "platform/core/console.h"
#include "platform/core/fit.h"
#include "platform/core/graphics.h"
#include "platform/core/host.h"
#include "platform/core/printable.h"
#include "platform/core/setting_table.h"
#include "platform/x11/connection.h"
#include "platform/x11/drawing.h"
#include "platform/x11/queries.h"
// Xlib last: it defines names (Status, None) that the headers above use.
#include <X11/Xlib.h>

namespace {

volatile std::sig_atomic_t quit = 0;
extern "C" void OnQuit(int) {
    quit = 1;
}

// A window that went away under the drawing: its requests fail with these.
bool gone = false;
int OnError(Display*, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch)
        gone = true;
    return 0;
}

class Saver final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const RunSettings& settings, int& width,
                      int& height) override {
        SizeX11RequestBuffer();
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) return grNotDetected;
        XSetErrorHandler(OnError);
        // The window named, else xscreensaver's (a preview's, say), else the root. One that is
        // no window id is refused: the root in place of a small preview would cover the screen.
        const Given<unsigned long>& id = OwnSettings<SaverValues>(settings).windowId;
        const char* saverWindow = HostEnvironment("XSCREENSAVER_WINDOW");
        std::string named;
        window_ = id.value;
        if (id.set) {
            named = SettingAsGiven(kSaverWindowId, id.text);
        } else if (saverWindow != nullptr) {
            named = "XSCREENSAVER_WINDOW=" + Printable(saverWindow);
            window_ = SaverWindowOf(saverWindow);
            if (window_ == 0) {
                HostDiagnostic(named + " is not a window id (decimal, or hexadecimal from 0x)");
                Close();
                return grNotDetected;
            }
        }
        if (window_ == 0) window_ = DefaultRootWindow(display_);
        XWindowAttributes attributes;
        // Told when it changes size or goes; no input is asked for.
        if (!XGetWindowAttributes(display_, window_, &attributes)) {
            if (!named.empty()) HostDiagnostic(named + ": the display has no such window");
            Close();
            return grNotDetected;
        }
        if (!x11_.OpenOn(display_, window_)) {
            Close();
            return grNotDetected;
        }
        XSelectInput(display_, window_, StructureNotifyMask);
        width_ = attributes.width;
        height_ = attributes.height;
        mode_ = &mode;
        // The root window of a screen made of several monitors: a picture on each.
        root_ = window_ == DefaultRootWindow(display_);
        Place();
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, OnQuit);
        width = mode.width;
        height = mode.height;
        return grOk;
    }

    void FrameBoundary() override { Events(); }

    bool Show(const Framebuffer& screen, const FrameChange& change) override {
        for (std::size_t i = 0; i < areas_.size(); ++i)
            pictures_[i].Show(screen, change, areas_[i], true);
        return true;
    }

    bool ShowLast(const Framebuffer& screen, const FrameChange& change) override {
        return !gone && Show(screen, change);
    }

    void Wait(double deadline) override {
        while (true) {
            const double left = deadline - HostNow();
            if (left <= 0) break;
            HostSleep(std::min(left, 0.01));
            Events();
        }
    }

    void Close() override {
        x11_.Close();
        if (display_ != nullptr) XCloseDisplay(display_);
        display_ = nullptr;
        pictures_.clear();
    }

  private:
    // Size changes and the window's going; a signal or a window gone ends the run quietly.
    void Events() {
        if (display_ != nullptr) {
            // XPending sends what is queued and reads what came: events, and the errors of
            // drawing on a window that went, which OnError notes.
            while (!gone && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == ConfigureNotify) {
                    width_ = event.xconfigure.width;
                    height_ = event.xconfigure.height;
                    Place();
                } else if (event.type == DestroyNotify) {
                    gone = true;
                }
            }
        }
        if (quit || gone) Halt(0);
    }

    // A picture for each monitor the window spans (one for a window that is not the root).
    void Place() {
        areas_ = MonitorAreas(width_, height_, root_ ? X11Monitors(display_) : std::vector<Area>{});
        if (pictures_.size() != areas_.size()) {
            pictures_.assign(areas_.size(), X11Picture{});
            for (X11Picture& p : pictures_) p.Start(x11_, *mode_);
        }
    }

    Display* display_ = nullptr;  // the program's own connection
    unsigned long window_ = 0;
    bool root_ = false;
    int width_ = 0, height_ = 0;
    const ScreenMode* mode_ = nullptr;
    X11Drawing x11_;
    std::vector<Area> areas_;  // the monitors' parts of the window
    std::vector<X11Picture> pictures_;
};

}  // namespace

Adapter* ProbeSaver(const RunSettings& settings) {
    static Saver adapter;
    return SaverAsked(settings) ? &adapter : nullptr;
}
