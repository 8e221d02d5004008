// What an adapter (a way of showing the screen) provides to the graphics service, and the one
// table of adapters a binary carries. Implemented by the headless adapter (memory only, here in
// the core) and by each folder of adapters/; each binary's table is in src/apps/.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "changes.h"
#include "framebuffer.h"
#include "modes.h"
#include "run_settings.h"

class Adapter {
  public:
    virtual ~Adapter() = default;
    // Starts showing a screen in `mode` and reports the size it opened, which the service checks
    // against the mode (or the custom headless size). Returns grOk or the status of the failure.
    virtual std::int16_t Open(const ScreenMode& mode, const RunSettings& settings, int& width,
                              int& height) = 0;
    // Whether it shows frames at all: the headless does not, so no pace holds its frames.
    virtual bool ShowsFrames() const { return true; }
    // At every frame boundary, before the screen loop shows the frame or passes it over: the
    // adapter's own events (a resize, a window gone), a wait while nobody can see the screen.
    virtual void FrameBoundary() {}
    // Draws the frame in `screen`, of which only `change` differs from what it shows (all of it
    // when the change is whole). False: it cannot take a frame now (a terminal still taking the
    // one before), and the next change is against what it shows.
    virtual bool Show(const Framebuffer& screen, const FrameChange& change) {
        (void)screen;
        (void)change;
        return true;
    }
    // The frame drawn last, shown at once as graphics closes or the process ends (Esc, the
    // break), so that every frame drawn reaches the screen. Called before Close or Restore.
    virtual bool ShowLast(const Framebuffer& screen, const FrameChange& change) {
        return Show(screen, change);
    }
    // Holds the next frame until `deadline` (HostNow's clock), handling its events meanwhile;
    // never spins. By default it sleeps.
    virtual void Wait(double deadline);
    // The run is held (the Pause key) or goes on again: the adapter says so where the user looks.
    virtual void Holding(bool on) { (void)on; }
    // The display's refresh rate where Show waits for it (vsync), else 0: the loop then hands
    // each frame over in the refresh before the one it is due at.
    virtual double VsyncHz() const { return 0; }
    // Collects pending input (keys, window events) into the console service.
    virtual void PumpInput() {}
    // The process ends with graphics on (the break key, an error): put the user's display back
    // (terminal modes, say) before the last text-screen lines are written.
    virtual void Restore() {}
    // Leaves graphics; the desktop is left as it was before Open.
    virtual void Close() = 0;
};

struct AdapterEntry {
    const char* name;  // its GLOBE_VIDEO value
    bool detectable;   // whether detection may pick it when GLOBE_VIDEO is unset
    // The adapter if it can show a screen here with these settings, else nullptr.
    Adapter* (*probe)(const RunSettings& settings);
    SettingRows (*settings)() = nullptr;  // its own settings, read with the core's
    // For --video list: "can start: HOW IT WOULD DRAW" or "cannot start: WHY", found without
    // showing anything.
    std::string (*describe)(const RunSettings& settings) = nullptr;
};

// The binary's adapters in the order detection tries them.
std::span<const AdapterEntry> Adapters();

// The in-memory adapter: always there, never picked by detection.
Adapter* ProbeHeadless(const RunSettings& settings);
std::string DescribeHeadless(const RunSettings& settings);
