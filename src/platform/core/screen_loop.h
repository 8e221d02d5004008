// The screen loop, the one way every adapter's frames reach its screen: at each finished frame it
// holds the pace (in step with the display's refresh where the adapter has vsync), keeps the one
// frame last shown, finds what changed since and has the adapter draw just that. An adapter only
// waits for its events and draws a change (adapter.h).
#pragma once

#include <cstdint>
#include <vector>

#include "changes.h"
#include "framebuffer.h"
#include "pacing.h"

class Adapter;

class ScreenLoop {
  public:
    using Clock = double (*)();
    // Starts for `adapter`, just opened, at `pace`; the clock is HostNow but in tests. An adapter
    // that shows no frames (the headless) is left alone.
    void Start(Adapter& adapter, const Pace& pace, Clock now);
    void Stop();
    // A frame is finished in `screen`: held to the pace and shown (unpaced, at most one a period).
    void FrameDone(const Framebuffer& screen);
    // The frame drawn last, shown at once: graphics closes or the process ends.
    void ShowLast(const Framebuffer& screen);
    // The screen lost what it showed (a resize, a cleared terminal): the next frame goes whole.
    void ShowWholeNext() { shown_.clear(); }
    // The same, and the frame last shown goes again at once, whole (an X11 expose).
    void ShowWholeAgain();
    // The beat starts again from now (the run waited while nobody saw it, or was suspended).
    void RestartPace() { StartPace(pace_, now_()); }
    // What the service does between looks while the run is held (its sinks' WhileHeld).
    void WhileHeld(void (*serve)()) { whileHeld_ = serve; }

  private:
    void Present(const Framebuffer& screen, bool last);
    void Hold(const Framebuffer& screen);

    Adapter* adapter_ = nullptr;
    Clock now_ = nullptr;
    void (*whileHeld_)() = nullptr;
    Pace pace_;
    std::vector<std::uint8_t> shown_;      // the frame on the screen; empty: none of ours
    const Framebuffer* screen_ = nullptr;  // where the frame last shown was drawn
    double lastVblank_ = 0;                // with vsync, when the last present returned
    double due_ = 0;                       // with vsync, when the next frame is due
};

// The service's loop, which the adapters ask to draw whole or restart the beat.
ScreenLoop& TheScreenLoop();
