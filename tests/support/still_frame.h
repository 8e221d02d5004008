// Reading the picture back from the screen until it shows one of the demo's frames: hold the
// demo still where asked, take a screenshot, scale it back, name the frame, try again. One
// helper for every end-to-end suite that reads its picture from a screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A screenshot: width x height pixels, 0xRRGGBB.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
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
    int attempts = 10;
    std::chrono::milliseconds every{100};  // before each screenshot
    // A process stopped (SIGSTOP) while the screenshot is taken, so that one whole frame is up
    // (0: none), and how long it is given to finish drawing once stopped.
    int hold = 0;
    std::chrono::milliseconds settle{0};
};

// Takes a screenshot; false if there is none yet.
using CaptureScreen = std::function<bool(Screenshot&)>;
// Names the frame a screenshot shows.
using FrameMatcher = std::function<StillShown(const Screenshot&, const StillFrameWay&)>;

// The picture at a whole factor, centred on black (ScaleBack), as one of frames 0..upTo.
StillShown ScaledBackFrame(const Screenshot& shot, const StillFrameWay& way);

// Screenshots until one shows a frame, at most `way.attempts`; the last one's answer.
StillShown StillFrame(const CaptureScreen& capture, const StillFrameWay& way,
                      const FrameMatcher& match = ScaledBackFrame);
