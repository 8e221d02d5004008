// The frame pace: 60 frames a second (or --fps), by a clock the caller reads (HostNow in the
// screen loop, a fake one in the tests). Free functions on a small state; the screen loop
// (screen_loop.h) calls ShowAtPace with each finished frame.
#pragma once

struct Pace {
    double period = 1.0 / 60.0;
    double next = 0;    // when the frame on screen may be replaced
    bool paced = true;  // false: GLOBE_PACE=free
};

// The pace the settings ask for: paced at `fps` frames a second, or not at all.
inline Pace PaceFor(bool paced, int fps) {
    Pace pace;
    pace.paced = paced;
    pace.period = 1.0 / (fps > 0 ? fps : 60);
    return pace;
}

// Starts the beat: the first frame may be shown at once.
void StartPace(Pace& pace, double now);

// Paced: a frame was just shown at `now`; returns when the next one may follow, one period after
// the last deadline. A caller that fell more than a period behind restarts the beat at `now`.
double PacedDeadline(Pace& pace, double now);

// Unpaced: whether a frame finished at `now` is shown (at most one per period, never waiting).
bool ShowUnpaced(Pace& pace, double now);

// What the screen loop does with a finished frame. Paced: `show()` it, then `waitUntil(deadline)`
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

// With a display that presents in step with its refresh (vsync): when to hand over the frame due
// at `due` (on the 60-a-second beat of PacedDeadline), given that the last present returned at
// `lastVblank`, a refresh, and the display refreshes `refreshHz` times a second. The present
// then waits for the first refresh at or after `due`, so each frame stays up for as many
// refreshes as its 1/60 s covers (1 at 60 Hz; 1 or 2 at 75 Hz; 2 at 120 Hz), and nothing waits
// twice: the sleep ends within the refresh before that one. Never before `lastVblank`.
double VsyncHandOver(double lastVblank, double due, double refreshHz);

// After that present returned at `returnedAt`: until when the frame due at `due` holds the next
// one back. A present that came back more than half a refresh before the frame was due did not
// wait for the display (a driver that ignores vsync): the clock holds it instead.
double VsyncSettle(double due, double returnedAt, double refreshHz);
