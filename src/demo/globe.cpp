// The globe generator: sphere coordinates of every ring point, truncated once per formula.
// Called by the driver through GenerateGlobe; DegToRad is shared with the tilt.
#include "globe.h"

#include <cmath>

GlobePoint MeridianTable[RingPoints][RingCount];
GlobePoint ParallelTable[RingPoints][RingCount];

std::int16_t MeridianAzimuth;
std::int16_t MeridianPolar;
std::int16_t ParallelAzimuth;
std::int16_t ParallelPolar;

namespace {

// Drops the fraction toward zero; a tiny negative product becomes 0, not -1.
std::int16_t Trunc(double value) {
    return static_cast<std::int16_t>(value);
}

std::int16_t StepAngle(std::int16_t angle, std::int16_t step) {
    return static_cast<std::int16_t>((angle + step) % 360);
}

GlobePoint SpherePoint(std::int16_t azimuth, std::int16_t polar) {
    const double az = azimuth;
    const double pol = polar;
    return {SphereX(az, pol, GlobeRadius), SphereY(az, pol, GlobeRadius),
            SphereZ(az, pol, GlobeRadius)};
}

}  // namespace

double DegToRad(double Degrees) {
    return RadiansPerDegree * Degrees;
}

// The two trigonometric factors are multiplied first, then by the radius.
std::int16_t SphereX(double Azimuth, double Polar, double Radius) {
    return Trunc((std::cos(DegToRad(Azimuth)) * std::sin(DegToRad(Polar))) * Radius);
}

std::int16_t SphereY(double Azimuth, double Polar, double Radius) {
    return Trunc((std::sin(DegToRad(Azimuth)) * std::sin(DegToRad(Polar))) * Radius);
}

std::int16_t SphereZ(double Azimuth, double Polar, double Radius) {
    (void)Azimuth;
    return Trunc(std::cos(DegToRad(Polar)) * Radius);
}

void GenerateGlobe() {
    for (int i = 0; i < RingCount; ++i) {
        for (int j = 0; j < RingPoints; ++j) {
            MeridianTable[j][i] = SpherePoint(MeridianAzimuth, MeridianPolar);
            MeridianPolar = StepAngle(MeridianPolar, PointStep);
            ParallelTable[j][i] = SpherePoint(ParallelAzimuth, ParallelPolar);
            ParallelAzimuth = StepAngle(ParallelAzimuth, PointStep);
        }
        MeridianAzimuth = StepAngle(MeridianAzimuth, RingStep);
        ParallelPolar = StepAngle(ParallelPolar, RingStep);
    }
}
