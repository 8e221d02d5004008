// Reading the picture back from the screen until it shows one of the demo's frames: hold the
// demo still where asked, take screenshots until the screen stops changing, name the frame, try
// again until a deadline. One helper for every end-to-end suite that reads its picture back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/harness/wait.h"

// A screenshot: width x height pixels, 0xRRGGBB.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    bool operator==(const Screenshot&) const = default;
};

// The frame a screenshot showed (-1: none, and why), and the screenshot's size.
struct StillShown {
    long frame = -1;
    int width = 0, height = 0;
    int colourError = 0;  // the largest channel error where the match allows one
    std::string why;
};

struct StillFrameWay {
    long upTo = 3000;   // the last frame it may be
    int rows = 480;     // the screen's rows: 350 for EGA
    int tolerance = 0;  // each channel's, for a screen of fewer bits (8 for 16-bit)
    // Looks until a screenshot shows a frame or this many seconds have passed.
    double seconds = kPatience;
    std::chrono::milliseconds every{100};  // between screenshots
    // A process stopped (SIGSTOP) while it is looked at, so that one whole frame stays up
    // (0: none). Held, the screen is read again until two screenshots agree: whoever draws it
    // (a terminal, a compositor) has drawn all it was sent, however slow the machine.
    int hold = 0;
    // Judge one picture only (with `hold`, one still picture): what the screen shows at a moment
    // the test chose, a miss if that is no whole frame.
    bool once = false;
};

// Takes a screenshot; false if there is none yet.
using CaptureScreen = std::function<bool(Screenshot&)>;
// Names the frame a screenshot shows.
using FrameMatcher = std::function<StillShown(const Screenshot&, const StillFrameWay&)>;

// The picture at a whole factor, centred on black (ScaleBack), as one of frames 0..upTo.
StillShown ScaledBackFrame(const Screenshot& shot, const StillFrameWay& way);

// Screenshots until one shows a frame, or the deadline; the last one's answer.
StillShown StillFrame(const CaptureScreen& capture, const StillFrameWay& way,
                      const FrameMatcher& match = ScaledBackFrame);
