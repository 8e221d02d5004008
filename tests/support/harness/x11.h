// A private X server (Xvfb) for the window tests, and what they do with it: find the demo's
// window, read its pixels, press keys through xdotool, click the close button.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/still_frame.h"

class XServer {
  public:
    // Starts Xvfb on a free display with a screen of `geometry` and waits until it answers.
    // With `authFile` (an X authority file, see xauth) it admits only clients with its cookie;
    // `anyone`: every client, of any user (-ac).
    explicit XServer(const char* geometry = "1600x1200x24", const std::string& authFile = "",
                     bool anyone = false);
    // A server of several monitors side by side (`monitors`, "WxH" each, left to right), one
    // screen across them with their Xinerama heads: Xephyr, shown on `host`.
    XServer(const XServer& host, const std::vector<std::string>& monitors);
    ~XServer();
    const std::string& Name() const { return name_; }  // ":N"
    int Pid() const { return pid_; }
    // CPU seconds the server has used so far (user + system), from /proc.
    double CpuSeconds() const;
    bool Running() const { return pid_ > 0; }
    void Kill();  // ends the server under a running client

    // The viewable window titled `title`, waiting up to `seconds`; 0 if none appeared. With a
    // pid, only a window of that process (_NET_WM_PID), so a closing one of an earlier run is
    // never taken; with an empty title and a pid, any window of that process larger than
    // 100x100 (for a program whose title follows what runs in it).
    unsigned long WaitForWindow(const std::string& title, double seconds, int pid = 0);
    // The window of process `pid` titled `title` once it shows anything but black: by then it
    // is the window that stays (SDL may replace its first one while setting up).
    unsigned long WaitForPicture(const std::string& title, double seconds, int pid);
    // The window's pixels as 0xRRGGBB, row after row.
    bool Capture(unsigned long window, int& width, int& height, std::vector<std::uint32_t>& rgb);
    // The window's title.
    std::string Title(unsigned long window);
    // The smallest size the window asks the window manager for (WM_NORMAL_HINTS); false if none.
    bool MinimumSize(unsigned long window, int& width, int& height);
    // Resizes the window as a window manager would (there is none on this server).
    void Resize(unsigned long window, int width, int height);
    // A plain window of the test's own, mapped at the top left, as a screensaver daemon makes
    // one for its hack; and its end.
    unsigned long MakeWindow(int width, int height);
    void DestroyWindow(unsigned long window);
    // The root window.
    unsigned long Root();
    // What the window manager's close button sends: WM_DELETE_WINDOW.
    void Close(unsigned long window);
    // Focuses the window and runs `xdotool key ARGS` (X key names, e.g. "ctrl+Pause").
    bool Keys(unsigned long window, const std::string& keys);
    // Moves the pointer to (x, y) on the screen.
    bool MovePointer(int x, int y);
    // Whether the pointer shows anything where it is (XFixes' cursor image): false for the
    // blank cursor a program hides it with.
    bool PointerShown();

  private:
    // The first display number from `first` with neither a socket nor a lock file.
    static std::string FreeName(int first);
    // Waits until the server just started answers (or has ended): then display_ is connected.
    void Connect();

    std::string name_;
    int pid_ = -1;
    void* display_ = nullptr;
};

// What StillFrame reads: screenshots of `window` on `server` (its root: server.Root()).
inline CaptureScreen ShotsOf(XServer& server, unsigned long window) {
    return [&server, window](Screenshot& s) {
        return server.Capture(window, s.width, s.height, s.rgb);
    };
}
