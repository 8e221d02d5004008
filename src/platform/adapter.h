// What an adapter (a way of showing the screen) provides to the graphics service, and how the
// service finds one. Implemented by the headless adapter (memory only) and the window adapter.
#pragma once

#include <cstdint>

#include "framebuffer.h"
#include "settings.h"

class Adapter {
  public:
    virtual ~Adapter() = default;
    // Shown in "Device driver file not found (NAME.BGI)" style messages.
    virtual const char* DriverName() const = 0;
    // Starts showing a screen and says its size. Returns grOk, or the status for a failed start.
    virtual std::int16_t Open(const GraphicsSettings& settings, int& width, int& height) = 0;
    // Called by ClearDevice before it erases the screen for the next frame: the frame in
    // `screen` is complete. The window shows it here and holds the next frame to its pace.
    virtual void FrameDone(const Framebuffer& screen) { (void)screen; }
    // Collects pending input (keys, window events) into the console service.
    virtual void PumpInput() {}
    // Leaves graphics; the desktop is left as it was before Open.
    virtual void Close() = 0;
};

// The in-memory adapter; never found by detection, only asked for by GLOBE_VIDEO=headless.
Adapter& HeadlessAdapter();

// The window adapter if a real display can be reached, else nullptr.
Adapter* FindWindowAdapter();
