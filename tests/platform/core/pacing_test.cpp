// Unit tests of the frame pace on a fake clock: 60 a second on a steady beat, a late frame
// catching up without a burst, and the unpaced mode showing at most one frame a period.
#include "platform/core/pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

namespace {

// A display refreshing `hz` times a second (its first refresh at `phase`); a present blocks
// until the first refresh after it is called, unless `blocks` is false (a driver that ignores
// vsync). The loop draws each frame in 1 ms and paces as the window does. Returns the refresh
// each of `frames` frames was first shown at (or the time, for a display that does not block).
std::vector<double> RunAtVsync(double hz, double phase, bool blocks, int frames, int& sleeps) {
    double clock = 0.0003;
    Pace pace;
    StartPace(pace, clock);
    double lastVblank = clock, due = clock;
    std::vector<double> shown;
    sleeps = 0;
    for (int k = 0; k < frames; ++k) {
        clock += 0.001;  // drawing
        const double handOver = VsyncHandOver(lastVblank, due, hz);
        if (handOver > clock) {
            clock = handOver;
            ++sleeps;
        }
        if (blocks) {
            const double refresh = std::floor((clock - phase) * hz) + 1;  // the next refresh
            clock = phase + refresh / hz;
            shown.push_back(refresh);
        } else {
            shown.push_back(clock);
        }
        lastVblank = clock;
        const double settled = VsyncSettle(due, clock, hz);
        if (settled > clock) clock = settled;
        due = PacedDeadline(pace, clock);
    }
    return shown;
}

TEST(VsyncPacing, EachFrameForTheRefreshesItsSixtiethCoversOnAnyDisplay) {
    for (const double hz : {60.0, 75.0, 120.0, 144.0, 59.94}) {
        int sleeps = 0;
        const std::vector<double> shown = RunAtVsync(hz, 0.0071, true, 600, sleeps);
        const double perFrame = hz / 60.0;
        for (std::size_t k = 1; k < shown.size(); ++k) {
            const double refreshes = shown[k] - shown[k - 1];
            EXPECT_GE(refreshes, std::floor(perFrame)) << hz << " Hz frame " << k;
            EXPECT_LE(refreshes, std::ceil(perFrame)) << hz << " Hz frame " << k;
        }
        // 60 frames a second: 600 frames over 10 s of refreshes, within one refresh.
        EXPECT_NEAR((shown.back() - shown.front()) / hz, 599 / 60.0, 1.01 / hz) << hz << " Hz";
        // At 60 Hz the present alone keeps the beat: no sleep on top of it.
        if (hz == 60.0) {
            EXPECT_EQ(sleeps, 0);
        }
    }
}

TEST(VsyncPacing, ADriverThatDoesNotWaitIsHeldByTheClock) {
    int sleeps = 0;
    const std::vector<double> shown = RunAtVsync(60.0, 0, false, 600, sleeps);
    EXPECT_NEAR(shown.back() - shown.front(), 599 / 60.0, 2.0 / 60) << "still 60 a second";
}

}  // namespace
