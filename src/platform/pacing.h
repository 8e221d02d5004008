// The frame pace: 60 frames a second by a clock the caller reads (HostNow in the adapters, a
// fake one in the tests). Free functions on a small state; every adapter that shows frames on a
// screen calls ShowAtPace with each finished frame.
#pragma once

struct Pace {
    double period = 1.0 / 60.0;
    double next = 0;    // when the frame on screen may be replaced
    bool paced = true;  // false: GLOBE_PACE=free
};

// Starts the beat: the first frame may be shown at once.
void StartPace(Pace& pace, double now);

// Paced: a frame was just shown at `now`; returns when the next one may follow, one period after
// the last deadline. A caller that fell more than a period behind restarts the beat at `now`.
double PacedDeadline(Pace& pace, double now);

// Unpaced: whether a frame finished at `now` is shown (at most one per period, never waiting).
bool ShowUnpaced(Pace& pace, double now);

// What an adapter does with a finished frame. Paced: `show()` it, then `waitUntil(deadline)`
// holds the next frame's drawing until it has been up for its period. Unpaced: `show()` the
// newest frame at most once a period, and never wait. `now()` reads the clock.
template <typename Now, typename Show, typename Wait>
void ShowAtPace(Pace& pace, Now&& now, Show&& show, Wait&& waitUntil) {
    if (!pace.paced) {
        if (ShowUnpaced(pace, now())) show();
        return;
    }
    show();
    waitUntil(PacedDeadline(pace, now()));
}
