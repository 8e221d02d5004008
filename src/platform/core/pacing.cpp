// Pacing rules; see pacing.h.
#include "pacing.h"

#include <cmath>

void StartPace(Pace& pace, double now) {
    pace.next = now;
}

double PacedDeadline(Pace& pace, double now) {
    pace.next += pace.period;
    if (pace.next < now - pace.period) pace.next = now;  // fell behind: restart the beat
    return pace.next;
}

bool ShowUnpaced(Pace& pace, double now) {
    if (now < pace.next) return false;
    pace.next = now + pace.period;
    return true;
}

double VsyncHandOver(double lastVblank, double due, double refreshHz) {
    if (refreshHz <= 0 || due <= lastVblank) return lastVblank;
    const double refresh = 1.0 / refreshHz;
    // The refreshes after lastVblank come at lastVblank + m * refresh; the frame belongs to the
    // first at or after `due` (a hair of tolerance for the clock's rounding).
    const double m = std::ceil((due - lastVblank) / refresh - 1e-6);
    if (m <= 1) return lastVblank;  // the very next refresh: hand it over now
    // A quarter of a refresh into the one before: late enough that the present cannot catch an
    // earlier refresh, early enough to be there in time.
    return lastVblank + (m - 1) * refresh + refresh / 4;
}

double VsyncSettle(double due, double returnedAt, double refreshHz) {
    const double half = refreshHz > 0 ? 0.5 / refreshHz : 0;
    return returnedAt < due - half ? due - half : returnedAt;
}
