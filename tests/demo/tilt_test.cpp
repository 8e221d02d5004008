// Unit tests of the tilt: worked values, the unreduced angle, x untouched, the quarter turns.
#include "demo/tilt.h"

#include <gtest/gtest.h>

#include "demo/globe.h"
#include "support/globe_tables.h"

namespace {

// Tilts a single point by putting it in every slot of both tables.
GlobePoint Tilted(GlobePoint point, std::uint16_t angle) {
    FillTables(point);
    TiltGlobe(angle);
    const GlobePoint first = MeridianTable[0][0];
    const GlobePoint last = ParallelTable[RingPoints - 1][RingCount - 1];
    EXPECT_EQ(first.y, last.y) << "every point of both tables is tilted alike";
    return first;
}

TEST(Tilt, WorkedValues) {
    struct Case {
        GlobePoint point;
        std::uint16_t angle;
        int y;
    } const cases[] = {
        {{6, 0, 199}, 30, 172},
        {{0, 161, 117}, 45, 196},
        {{0, 161, 117}, 15, 154},
        {{0, 161, 117}, 65535, 154},  // 65535 = 182 x 360 + 15, entered unreduced
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tilted(c.point, c.angle).y, c.y) << "angle " << c.angle;
    }
}

// At the quarter turns the exact value is z, y, -z or -y; the rounding of the sine and cosine
// may leave it one nearer zero, never further out and never by more.
TEST(Tilt, QuarterTurnsShowTheAxes) {
    const GlobePoint p{0, 161, 117};
    struct Case {
        std::uint16_t angle;
        int exact;
    } const cases[] = {{0, 117}, {90, 161}, {180, -117}, {270, -161}, {360, 117}};
    for (const Case& c : cases) {
        const int y = Tilted(p, c.angle).y;
        const int nearer = c.exact > 0 ? c.exact - 1 : c.exact + 1;
        EXPECT_TRUE(y == c.exact || y == nearer) << "angle " << c.angle << " gave " << y;
    }
}

TEST(Tilt, KeepsXAndLeavesTheCentreAtZero) {
    for (std::uint16_t angle : {0, 1, 29, 30, 90, 359, 65535}) {
        const GlobePoint p = Tilted({-123, 0, 0}, angle);
        EXPECT_EQ(p.x, -123);
        EXPECT_EQ(p.y, 0) << "angle " << angle;
    }
}

TEST(Tilt, WorksOnEachPointsOwnValues) {
    GenerateGlobe();
    GlobePoint before[RingPoints][RingCount];
    std::copy(&MeridianTable[0][0], &MeridianTable[0][0] + RingPoints * RingCount, &before[0][0]);
    TiltGlobe(90);  // at 90 degrees the new y is the old y, give or take the last pixel
    for (int j = 0; j < RingPoints; ++j)
        for (int i = 0; i < RingCount; ++i) {
            EXPECT_EQ(MeridianTable[j][i].x, before[j][i].x);
            EXPECT_LE(std::abs(MeridianTable[j][i].y - before[j][i].y), 1);
        }
}

}  // namespace
