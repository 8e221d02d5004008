// Unit tests of the frame pace on a fake clock: 60 a second on a steady beat, a late frame
// catching up without a burst, and the unpaced mode showing at most one frame a period.
#include "platform/pacing.h"

#include <gtest/gtest.h>

namespace {

constexpr double kPeriod = 1.0 / 60.0;

TEST(Pacing, SteadyBeatFromTheFirstFrame) {
    Pace pace;
    StartPace(pace, 10.0);
    // Frames that take no time at all are held to the beat: deadlines 1/60 s apart.
    double now = 10.0;
    for (int frame = 1; frame <= 120; ++frame) {
        now = PacedDeadline(pace, now);
        EXPECT_NEAR(now, 10.0 + frame * kPeriod, 1e-9) << frame;
    }
}

TEST(Pacing, ASlowFrameKeepsTheBeatAndAStallRestartsIt) {
    Pace pace;
    StartPace(pace, 0.0);
    // Half a period late: the next deadline is still on the beat, so the average holds.
    EXPECT_NEAR(PacedDeadline(pace, 1.5 * kPeriod), kPeriod, 1e-12);
    EXPECT_NEAR(PacedDeadline(pace, 1.6 * kPeriod), 2 * kPeriod, 1e-12);
    // A stall of a second: no burst of frames to catch up; the beat restarts at once.
    EXPECT_DOUBLE_EQ(PacedDeadline(pace, 1.0), 1.0);
    EXPECT_NEAR(PacedDeadline(pace, 1.0), 1.0 + kPeriod, 1e-12);
}

TEST(Pacing, UnpacedShowsAtMostOneFrameAPeriod) {
    Pace pace;
    StartPace(pace, 0.0);
    int shown = 0;
    for (int i = 0; i < 1000; ++i) shown += ShowUnpaced(pace, i * 0.001);  // a frame a millisecond
    // Each show waits a whole period from its own frame: a frame every 17 ms here.
    EXPECT_LE(shown, 60);
    EXPECT_GE(shown, 58);
}

}  // namespace

namespace {

// ShowAtPace on a fake clock where showing a frame takes 5 ms and waiting moves the clock.
TEST(Pacing, ShowAtPaceShowsEveryFramePacedAndSkipsUnpaced) {
    for (const bool paced : {true, false}) {
        Pace pace;
        pace.paced = paced;
        double clock = 0;
        StartPace(pace, clock);
        int shown = 0, waits = 0;
        for (int frame = 0; frame < 120; ++frame) {
            clock += 0.001;  // drawing the frame
            ShowAtPace(
                pace, [&] { return clock; },
                [&] {
                    ++shown;
                    clock += 0.005;
                },
                [&](double deadline) {
                    ++waits;
                    EXPECT_GE(deadline, clock - kPeriod) << "never a deadline long past";
                    if (deadline > clock) clock = deadline;
                });
        }
        if (paced) {
            EXPECT_EQ(shown, 120) << "every frame drawn is shown";
            EXPECT_EQ(waits, 120);
            EXPECT_NEAR(clock, 120 * kPeriod, 2 * kPeriod) << "at 60 frames a second";
        } else {
            EXPECT_EQ(waits, 0) << "unpaced never waits";
            EXPECT_LT(shown, 120) << "unpaced skips frames that come faster than the period";
            EXPECT_GT(shown, 0);
        }
    }
}

}  // namespace
