// TiltGlobe: new y = trunc(sin(a) * y + cos(a) * z), the component along (0, sin a, cos a).
// Called by the driver; works in place on the tables GenerateGlobe has just filled.
#include "tilt.h"

#include <cmath>

#include "globe.h"

namespace {

void TiltPoint(GlobePoint& point, double s, double c) {
    const double y = point.y;
    const double z = point.z;
    point.y = static_cast<std::int16_t>((s * y) + (c * z));
}

}  // namespace

void TiltGlobe(std::uint16_t Angle) {
    const double t = DegToRad(static_cast<double>(Angle));
    const double s = std::sin(t);
    const double c = std::cos(t);
    for (int i = 0; i < RingCount; ++i) {
        for (int j = 0; j < RingPoints; ++j) {
            TiltPoint(MeridianTable[j][i], s, c);
            TiltPoint(ParallelTable[j][i], s, c);
        }
    }
}
