// Fixtures for the demo's tests: every point of both tables set to one point, and the
// generator's counters back at zero (so the next GenerateGlobe is phase 0).
#pragma once

#include "demo/globe.h"

inline void FillTables(GlobePoint point) {
    for (auto& row : MeridianTable)
        for (GlobePoint& p : row) p = point;
    for (auto& row : ParallelTable)
        for (GlobePoint& p : row) p = point;
}

inline void ResetGenerator() {
    MeridianAzimuth = MeridianPolar = ParallelAzimuth = ParallelPolar = 0;
}
