// The read-back loop of the end-to-end suites (still_frame.h).
#include "support/still_frame.h"

#include <signal.h>

#include <algorithm>
#include <thread>

#include "support/read_back.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest one hold waits for the screen to stand still: past it the last screenshot is
// judged as it is (a cursor that blinks, say, never stands still).
constexpr std::chrono::seconds kStillWithin{10};
// The longest a held process runs between two looks.
constexpr std::chrono::milliseconds kLongestRun{3000};

// Screenshots `every` apart until two agree or `end`; the last one. False: none taken.
bool StillScreenshot(const CaptureScreen& capture, std::chrono::milliseconds every,
                     Clock::time_point end, Screenshot& shot, bool& still) {
    bool taken = false;
    still = false;
    for (;;) {
        Screenshot now;
        if (capture(now)) {
            still = taken && now == shot;
            shot = std::move(now);
            taken = true;
            if (still) return true;
        }
        if (Clock::now() >= end) return taken;
        std::this_thread::sleep_for(every);
    }
}

}  // namespace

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
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(way.seconds));
    StillShown shown;
    shown.why = "no screenshot";
    // Held, the process runs between looks for longer each time (to a few seconds): a program
    // that sets its screen up again when continued needs a while to draw a whole frame, more on
    // a busy machine.
    std::chrono::milliseconds running = way.every;
    for (;;) {
        Screenshot shot;
        bool taken = false, still = true;
        if (way.hold > 0) {
            kill(way.hold, SIGSTOP);
            taken = StillScreenshot(capture, way.every, std::min(end, Clock::now() + kStillWithin),
                                    shot, still);
            kill(way.hold, SIGCONT);
        } else {
            taken = capture(shot);
        }
        if (taken) {
            shown = match(shot, way);
            if (!still) shown.why += " (the screen did not stand still)";
        }
        if (shown.frame >= 0 || way.once || Clock::now() >= end) return shown;
        std::this_thread::sleep_for(running);
        if (way.hold > 0) running = std::min(running * 2, kLongestRun);
    }
}
