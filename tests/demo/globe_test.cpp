// Unit tests of the globe generator: worked points of both phases, exact zeros, the pole ring,
// and the angle counters' alternation between calls.
#include "demo/globe.h"

#include <gtest/gtest.h>

#include "support/globe_tables.h"

namespace {

// Checks the point tables that GenerateGlobe fills, by value and by property. Tests put the
// generator in a known phase through GenerateInPhase and read points back through At. The tables
// and angle counters are shared global state that carries over from call to call, so tests reset
// the generator before relying on a phase.
struct Expected {
    const char* what;
    bool meridian;
    int j, i;  // point and ring numbers, from 1
    int phase;
    GlobePoint point;
};

// GenerateGlobe runs in phase 0 on odd-numbered calls (1st, 3rd, ...) and 180 on even ones.
void GenerateInPhase(int phase) {
    // Without the reset the phase would depend on how many calls earlier cases and tests had made.
    // Phase 180 then needs two calls, and the second overwrites the points of the first.
    ResetGenerator();
    GenerateGlobe();
    if (phase == 180) GenerateGlobe();
}

GlobePoint At(bool meridian, int j, int i) {
    // The point is the first index and the ring the second, both shifted from 1-based to 0-based.
    return meridian ? MeridianTable[j - 1][i - 1] : ParallelTable[j - 1][i - 1];
}

TEST(GlobeGenerator, RadiansPerDegreeIsPiOver180RoundedTo40Bits) {
    // The denominator is 2 to the 45th and the numerator fits in 40 bits, so the quotient is exact
    // in a double and can be compared with ==.
    static_assert(RadiansPerDegree == 614083138197.0 / 35184372088832.0);
    EXPECT_DOUBLE_EQ(DegToRad(180.0), RadiansPerDegree * 180.0);
}

TEST(GlobeGenerator, WorkedPointsOfBothPhases) {
    // Fractions are dropped toward zero: 200 * sin(2 degrees) is about 6.98 and is expected as 6,
    // or as -6 in phase 180.
    const Expected cases[] = {
        {"meridian, azimuth 0, polar 2", true, 2, 1, 0, {6, 0, 199}},
        {"same point, phase 180", true, 2, 1, 180, {-6, 0, 199}},
        {"parallel, azimuth 0, polar 18", false, 1, 2, 0, {61, 0, 190}},
        {"parallel, polar 198", false, 1, 2, 180, {-61, 0, -190}},
        {"parallel, azimuth 90, polar 54", false, 46, 4, 0, {0, 161, 117}},
        {"parallel, polar 234", false, 46, 4, 180, {0, -161, -117}},
        {"north pole (meridian point 1)", true, 1, 3, 0, {0, 0, 200}},
        {"south pole (meridian point 91)", true, 91, 1, 0, {0, 0, -200}},
        {"equator at azimuth 0 (exact 200)", true, 46, 1, 0, {200, 0, 0}},
    };
    for (const Expected& c : cases) {
        GenerateInPhase(c.phase);
        const GlobePoint p = At(c.meridian, c.j, c.i);
        EXPECT_EQ(p.x, c.point.x) << c.what;
        EXPECT_EQ(p.y, c.point.y) << c.what;
        EXPECT_EQ(p.z, c.point.z) << c.what;
    }
}

TEST(GlobeGenerator, ExactZerosAreNotTruncatedToMinusOne) {
    for (int phase : {0, 180}) {
        GenerateInPhase(phase);
        for (int i = 1; i <= RingCount; ++i) {
            for (int j = 1; j <= RingPoints; ++j) {
                const int polar = 2 * (j - 1);
                // Rings are 18 degrees apart starting at the phase: ring 6 lies at 90 in phase 0
                // and at 270 in phase 180.
                const int azimuth = (phase + 18 * (i - 1)) % 360;
                const GlobePoint m = At(true, j, i);
                if (azimuth == 0 || azimuth == 180) {
                    EXPECT_EQ(m.y, 0) << "meridian y, ring " << i;
                }
                if (azimuth == 90 || azimuth == 270) {
                    EXPECT_EQ(m.x, 0) << "meridian x, ring " << i;
                }
                if (polar == 0 || polar == 180) {
                    EXPECT_EQ(m.x, 0) << "pole x";
                    EXPECT_EQ(m.y, 0) << "pole y";
                }
                if (polar == 90 || polar == 270) {
                    EXPECT_EQ(m.z, 0) << "equator z";
                }
                // In the parallel table the point number steps the azimuth, so `polar` serves as
                // the azimuth here.
                const GlobePoint p = At(false, j, i);
                if (polar == 0 || polar == 180) {
                    EXPECT_EQ(p.y, 0) << "parallel y at azimuth " << polar;
                }
                if (polar == 90 || polar == 270) {
                    EXPECT_EQ(p.x, 0) << "parallel x at azimuth " << polar;
                }
            }
        }
    }
}

TEST(GlobeGenerator, PoleRingHoldsOneRepeatedPoint) {
    for (int phase : {0, 180}) {
        GenerateInPhase(phase);
        for (int j = 1; j <= RingPoints; ++j) {
            const GlobePoint p = At(false, j, 1);
            EXPECT_EQ(p.x, 0);
            EXPECT_EQ(p.y, 0);
            // Ring 1 has the phase itself as its polar angle, 0 or 180, so the azimuth moves
            // nothing.
            EXPECT_EQ(p.z, phase == 0 ? 200 : -200);
        }
    }
}

TEST(GlobeGenerator, CountersAlternatePhaseAndNeverGrowPast359) {
    ResetGenerator();
    for (int call = 1; call <= 3; ++call) {
        GenerateGlobe();
        // The counters already hold the next call's phase: call 1 runs in phase 0 and leaves 180.
        const int phase = call % 2 == 1 ? 180 : 0;
        EXPECT_EQ(MeridianPolar, 0) << "call " << call;
        EXPECT_EQ(ParallelAzimuth, 0) << "call " << call;
        EXPECT_EQ(MeridianAzimuth, phase) << "call " << call;
        EXPECT_EQ(ParallelPolar, phase) << "call " << call;
    }
}

TEST(GlobeGenerator, EachCallRewritesEveryField) {
    GenerateInPhase(0);
    FillTables({999, 999, 999});
    GenerateGlobe();
    for (int i = 1; i <= RingCount; ++i)
        for (int j = 1; j <= RingPoints; ++j)
            for (bool meridian : {true, false}) {
                const GlobePoint p = At(meridian, j, i);
                // Coordinates within 200 sum to at most 600, while a single leftover 999 exceeds
                // that.
                EXPECT_LE(std::abs(p.x) + std::abs(p.y) + std::abs(p.z), 600);
            }
}

}  // namespace
