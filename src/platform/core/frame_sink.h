// Frame sinks: work done at each frame boundary and when graphics ends, apart from showing the
// frame — key-script replay, snapshots. The graphics service calls every sink the settings ask
// for; which sinks a binary carries is its table, defined once per binary like the adapters.
#pragma once

#include <cstdint>
#include <span>

#include "framebuffer.h"
#include "run_settings.h"

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // Graphics has started on this screen (InitGraph); frames of its size follow.
    virtual void Begin(const Framebuffer& screen) { (void)screen; }
    // Frame `frame` begins: at start for frame 0 (keys typed ahead), then at each ClearDevice.
    virtual void FrameBegins(std::uint64_t frame) { (void)frame; }
    // Frame `frame` is completely drawn in `screen`; called before the adapter shows it.
    virtual void FrameDone(std::uint64_t frame, const Framebuffer& screen) {
        (void)frame;
        (void)screen;
    }
    // The run is held (the Pause key) on the frame in `screen`, which has been through
    // FrameDone; called again and again while it is. What needs no new frame is served here
    // (PrtSc saves the held screen); the rest waits for the next frame boundary.
    virtual void WhileHeld(const Framebuffer& screen) { (void)screen; }
    // Graphics closes or the process ends after `framesDrawn` frames; the last one, if any, is
    // in `screen`. `lastDone`: it has been through FrameDone already (the process ended while
    // the adapter was showing it). Called once per graphics start.
    virtual void End(std::uint64_t framesDrawn, bool lastDone, const Framebuffer& screen) {
        (void)framesDrawn;
        (void)lastDone;
        (void)screen;
    }
};

struct SinkEntry {
    // The sink, set up for these settings, or nullptr when they do not ask for it. A setting it
    // cannot work with ends the process with a `globe:` line and status 2.
    FrameSink* (*make)(const RunSettings& settings);
    SettingRows (*settings)() = nullptr;  // its own settings, read with the core's
};

std::span<const SinkEntry> FrameSinks();

// GLOBE_KEYS: types each scripted key into the keyboard buffer at the start of its frame.
FrameSink* MakeKeyReplay(const RunSettings& settings);
