// What an adapter (a way of showing the screen) provides to the graphics service, and the one
// table of adapters a binary carries. Implemented by the headless adapter (memory only, here in
// the core) and by each folder of adapters/; each binary's table is in src/apps/.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "framebuffer.h"
#include "modes.h"
#include "settings.h"

class Adapter {
  public:
    virtual ~Adapter() = default;
    // Starts showing a screen in `mode` and reports the size it opened, which the service checks
    // against the mode (or the custom headless size). Returns grOk or the status of the failure.
    virtual std::int16_t Open(const ScreenMode& mode, const RunSettings& settings, int& width,
                              int& height) = 0;
    // Called by ClearDevice before it erases the screen for the next frame: the frame in
    // `screen` is complete. The window shows it here and holds the next frame to its pace.
    virtual void FrameDone(const Framebuffer& screen) { (void)screen; }
    // Graphics closes or the process ends (Esc, the break) with the frame in `screen` drawn but
    // not yet shown: show it as it is, without pacing, so every frame drawn reaches the screen.
    // Called before Close or Restore.
    virtual void ShowLast(const Framebuffer& screen) { (void)screen; }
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
