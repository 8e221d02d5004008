// The read-back loop of the end-to-end suites (still_frame.h).
#include "support/still_frame.h"

#include <signal.h>

#include <thread>

#include "support/read_back.h"

// Retries screenshots until one is recognised as a demo frame. StillFrame paces the attempts,
// stops the drawing process around each capture and hands the image to a matcher. ScaledBackFrame,
// the default matcher, runs ScaleBack and then FindFrame, leaving frame at -1 with a reason when
// either fails.
StillShown ScaledBackFrame(const Screenshot& shot, const StillFrameWay& way) {
    StillShown shown;
    shown.width = shot.width;
    shown.height = shot.height;
    std::vector<std::uint8_t> indices;
    if (ScaleBack(shot.width, shot.height, shot.rgb, indices, shown.why, way.rows, way.tolerance)) {
        shown.frame = FindFrame(indices, way.upTo, way.rows);
        if (shown.frame < 0) shown.why = "no frame up to " + std::to_string(way.upTo) + " is shown";
    }
    return shown;
}

StillShown StillFrame(const CaptureScreen& capture, const StillFrameWay& way,
                      const FrameMatcher& match) {
    StillShown shown;
    shown.why = "no screenshot";
    for (int attempt = 0; attempt < way.attempts && shown.frame < 0; ++attempt) {
        std::this_thread::sleep_for(way.every);
        if (way.hold > 0) {
            kill(way.hold, SIGSTOP);
            std::this_thread::sleep_for(way.settle);
        }
        Screenshot shot;
        const bool taken = capture(shot);
        // Resumed before matching, and also when the capture returns false, so a failed attempt
        // does not leave the process stopped.
        if (way.hold > 0) kill(way.hold, SIGCONT);
        if (taken) shown = match(shot, way);
    }
    return shown;
}
