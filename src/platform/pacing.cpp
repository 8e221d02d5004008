// Pacing rules; see pacing.h.
#include "pacing.h"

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
