// One way of putting frames on the window, behind the window adapter (window.cpp), which
// picks one when the window opens (present_choice.h): the GPU renderer (gpu.h), or on the CPU
// the changed pixels drawn on an X11 window or the SDL surface's changed tiles (surface.h).
#pragma once

#include <SDL.h>

#include "platform/core/changes.h"
#include "platform/core/framebuffer.h"
#include "platform/core/modes.h"

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Starts on `window` for screens of `mode`; `paced`: frames are held to a pace the display
    // can show (at most its refresh rate), so presents may wait for it. False if it cannot
    // here; then it holds nothing.
    virtual bool Open(SDL_Window* window, const ScreenMode& mode, bool paced) = 0;
    virtual void Close() = 0;
    // Puts the frame on the window, of which only `change` differs from what it shows.
    virtual void Show(const Framebuffer& screen, const FrameChange& change) = 0;
    // The window changed size: whatever is sized by it is made again (the change that follows
    // is whole).
    virtual void Resized() {}
    // The display's refresh rate when Show waits for it (vsync), else 0.
    virtual double VsyncHz() const { return 0; }
};
