// The globe's point model: the point record, the meridian and parallel tables, the generator's
// four angle counters, and the generator itself. GenerateGlobe is called by the driver once
// before the first frame and at the start of every frame; the tilt and renderer read the tables.
#pragma once

#include <cstdint>

struct GlobePoint {
    std::int16_t x, y, z;
};

inline constexpr double GlobeRadius = 200.0;
inline constexpr int RingCount = 10;
inline constexpr int RingPoints = 180;
inline constexpr std::int16_t PointStep = 2;
inline constexpr std::int16_t RingStep = 18;
// pi/180 rounded to a 40-bit significand: exactly 614,083,138,197 x 2^-45.
inline constexpr double RadiansPerDegree = 0.017453292519945762;

// Indexed [point j - 1][ring i - 1]: the ten rings' entries for one point number lie together.
extern GlobePoint MeridianTable[RingPoints][RingCount];
extern GlobePoint ParallelTable[RingPoints][RingCount];

// Whole degrees, always kept in 0..359; zero at start, changed only by GenerateGlobe.
extern std::int16_t MeridianAzimuth;
extern std::int16_t MeridianPolar;
extern std::int16_t ParallelAzimuth;
extern std::int16_t ParallelPolar;

double DegToRad(double Degrees);
std::int16_t SphereX(double Azimuth, double Polar, double Radius);
std::int16_t SphereY(double Azimuth, double Polar, double Radius);
std::int16_t SphereZ(double Azimuth, double Polar, double Radius);

// Recomputes all 3,600 points from the counters and steps them: successive calls alternate
// between phase 0 and phase 180 of the same globe.
void GenerateGlobe();
