// Unit tests of the renderer on the headless screen: ring colours, the y flip about the centre,
// last plot wins, clipping on small screens, and whole frames against the reference model.
#include "demo/renderer.h"

#include <gtest/gtest.h>

#include "demo/globe.h"
#include "demo/startup.h"
#include "demo/tilt.h"
#include "platform/core/graphics.h"
#include "platform/core/graphics_test_access.h"
#include "support/fixtures.h"
#include "support/globe_tables.h"
#include "support/reference_frame.h"

namespace {

class Renderer : public ::testing::Test {
  protected:
    void Open(int width, int height) {
        OpenHeadless(width, height);
        ComputeCenter();
        ClearDevice();
    }
    void SetUp() override { Open(640, 480); }
    void TearDown() override { ResetGraphicsForTest(); }

    static int Pixel(int x, int y) { return ScreenPixel(x, y); }
};

TEST_F(Renderer, RingColoursStartAtThreeAndEndAtOne) {
    FillTables({0, 0, 0});
    // Ring i of the meridians sits 10*i pixels right of the centre, of the parallels 10*i left.
    for (int i = 0; i < RingCount; ++i)
        for (int j = 0; j < RingPoints; ++j) {
            MeridianTable[j][i] = {static_cast<std::int16_t>(10 * (i + 1)), 0, 0};
            ParallelTable[j][i] = {static_cast<std::int16_t>(-10 * (i + 1)), 0, 0};
        }
    RingColor = 77;
    DrawGlobe();
    const int expected[10] = {3, 5, 2, 4, 1, 3, 5, 2, 4, 1};
    for (int i = 0; i < RingCount; ++i) {
        EXPECT_EQ(Pixel(CenterX + 10 * (i + 1), CenterY), expected[i]) << "meridian ring " << i + 1;
        EXPECT_EQ(Pixel(CenterX - 10 * (i + 1), CenterY), expected[i]) << "parallel ring " << i + 1;
    }
    EXPECT_EQ(RingColor, 1);
}

TEST_F(Renderer, PlotsAboutTheCentreWithYUp) {
    EXPECT_EQ(CenterX, 319);
    EXPECT_EQ(CenterY, 239);
    FillTables({0, 0, 0});
    MeridianTable[0][9] = {0, 150, 0};   // ring 10: colour 1
    ParallelTable[5][8] = {-7, -20, 0};  // ring 9: colour 4
    DrawGlobe();
    EXPECT_EQ(Pixel(319, 89), 1);
    EXPECT_EQ(Pixel(312, 259), 4);
    EXPECT_EQ(Pixel(319, 239), 1) << "the centre holds ring 10's points";
}

TEST_F(Renderer, HighestRingWinsASharedPixel) {
    FillTables({-300, -300, 0});          // every other point off the screen
    MeridianTable[179][2] = {20, 20, 0};  // ring 3, last point
    ParallelTable[0][6] = {20, 20, 0};    // ring 7, first point
    ParallelTable[4][2] = {30, 30, 0};    // ring 3 ...
    MeridianTable[4][2] = {30, 30, 0};    // ... meridian before parallel within one point
    DrawGlobe();
    EXPECT_EQ(Pixel(CenterX + 20, CenterY - 20), 5) << "ring 7 drawn after ring 3";
    EXPECT_EQ(Pixel(CenterX + 30, CenterY - 30), 2);
    int lit = 0;
    for (std::uint8_t v : ScreenBytes()) lit += v != 0;
    EXPECT_EQ(lit, 2) << "points off the screen change nothing";
}

// Whole frames: generate (frame 0 is the generator's second call), tilt, draw, and compare.
// Frames 360 and 720 turn the globe back to where frames 0 and 0 were, yet their angle is taken
// as it is, not reduced to 0..359: the sine of 360 degrees in radians is not exactly 0.
TEST_F(Renderer, FramesMatchTheReferenceModel) {
    struct Case {
        int width, height;
        std::uint64_t frame;
    } const cases[] = {{640, 480, 0},   {640, 480, 1},   {640, 480, 90},    {640, 480, 211},
                       {640, 480, 360}, {640, 480, 720}, {640, 480, 65535}, {320, 200, 0},
                       {640, 350, 45},  {1, 1, 0}};
    for (const Case& c : cases) {
        Open(c.width, c.height);
        ResetGenerator();
        GenerateGlobe();
        for (std::uint64_t k = 0; k <= c.frame % 2; ++k) GenerateGlobe();
        TiltGlobe(static_cast<std::uint16_t>(c.frame));
        ClearDevice();
        DrawGlobe();
        EXPECT_EQ(ScreenBytes(), ReferenceFrame(c.frame, c.width, c.height))
            << c.width << "x" << c.height << " frame " << c.frame;
    }
}

TEST_F(Renderer, RedrawingUnchangedTablesGivesTheSamePicture) {
    GenerateGlobe();
    TiltGlobe(33);
    DrawGlobe();
    const std::vector<std::uint8_t> first = ScreenBytes();
    ClearDevice();
    DrawGlobe();
    EXPECT_EQ(ScreenBytes(), first);
}

}  // namespace
