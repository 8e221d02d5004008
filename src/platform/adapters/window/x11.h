// The window's own dealings with Xlib: ending plainly when the X server goes away, asking the
// server whether it renders directly, and drawing changed pixels on the window. Kept apart from the
// window adapter because Xlib's headers define names (None, Status, ...) that clash with ours.
// Called by window.cpp, present_choice.cpp and surface.cpp.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/adapters/window/fills.h"
#include "platform/fit.h"
#include "platform/framebuffer.h"

// From now on a lost X connection prints "globe: the display went away ..." and ends with 4,
// after the exit hooks have finished what the sinks were writing.
void WatchX11Connection();

// Whether the X server went away (after WatchX11Connection saw it): nothing may be drawn then.
bool X11DisplayLost();

// While the window and its renderer are created: the GL driver crashes (SIGSEGV) when the X
// server dies in the middle. A crash in that stretch once the server has closed the program's
// connection is the display going away — the same line and status 4; any other crash stays one.
// Protocol errors in that stretch are counted instead of ending the process (Xlib's default):
// a way of presenting that caused one has failed to start.
void GuardX11Creation();
void EndX11CreationGuard();
int X11ProtocolErrors(SDL_Window* window);

// Whether a compositing manager runs on the X server (it owns _NET_WM_CM_Sn), which shows each
// present whole even without vsync. False when it cannot tell.
bool X11Composited(const char* display);

// The depth of the screen where its own visual has a colour map (8-bit PseudoColor, say), else 0.
// SDL makes no window on such a visual, and on the DirectColor one beside it the 16 colours come
// out wrong (3 bits a channel, through a map nobody installs without a window manager). A
// connection of its own.
int X11ColourMapDepth(const char* display);

// Whether the X server offers direct rendering (DRI2 or DRI3), without which GL can only run on
// the CPU. True when it cannot tell.
bool X11RendersDirectly(const char* display);

struct _XDisplay;
struct _XGC;

// The monitors the X screen spans (Xinerama's heads, which a RandR server answers too), in the
// root window's coordinates; none where it does not say.
std::vector<Area> X11Monitors(_XDisplay* display);

// Points and rectangles drawn in one colour straight on an X11 window, through SDL's own
// connection (so they keep their order with what SDL sends): the CPU path shows the few pixels
// that changed this way (fills.h), rather than copying the picture around them; whole pictures
// go as one image in the window's own pixel format, whatever its depth (16, 24, 30 bits). Owns
// its graphics context.
class X11Drawing {
  public:
    ~X11Drawing() { Close(); }
    // False where the window is not an X11 one (Wayland, Windows): then nothing is drawn.
    bool Open(SDL_Window* window);
    // On a window of the program's own connection (a screensaver's, not made by SDL).
    bool OpenOn(_XDisplay* display, unsigned long window);
    void Close();
    // A colour as the window's pixel value.
    std::uint32_t Pixel(Rgb colour) const;
    void Draw(std::uint32_t pixel, const WindowPoint* points, int pointCount,
              const WindowRect* rects, int rectCount);
    // `area` of the window black but for `picture`, width x height pixel values row after row,
    // at (x, y).
    void PutWhole(const Area& area, const std::vector<std::uint32_t>& picture, int x, int y,
                  int width, int height);
    // Sends what was drawn.
    void Flush();

  private:
    _XDisplay* display_ = nullptr;  // SDL's
    unsigned long window_ = 0;
    _XGC* gc_ = nullptr;
    void* visual_ = nullptr;  // Xlib's Visual (an unnamed struct there)
    int depth_ = 0;
};
