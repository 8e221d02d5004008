// Unit tests of the whole-factor fit and the new window's factor, for both modes; and of the
// nearest-row mapping that stretches a 350-row screen over 480 rows.
#include "platform/core/fit.h"

#include <gtest/gtest.h>

#include "platform/core/pixels.h"

namespace {

TEST(Fit, LargestWholeFactorCentredElseShrunkKeepingTheShape) {
    const ScreenMode& vga = *ModeOfCard("vga");
    const ScreenMode& ega = *ModeOfCard("ega");
    struct Case {
        const ScreenMode& mode;
        int outW, outH;
        Fit fit;
    } const cases[] = {
        {vga, 640, 480, {1, 0, 0, 640, 480}},       {vga, 1280, 960, {2, 0, 0, 1280, 960}},
        {vga, 1919, 1080, {2, 319, 60, 1280, 960}}, {vga, 1300, 2000, {2, 10, 520, 1280, 960}},
        {vga, 320, 480, {0, 0, 120, 320, 240}},     {ega, 640, 480, {1, 0, 0, 640, 480}},
        {ega, 2000, 1500, {3, 40, 30, 1920, 1440}}, {ega, 640, 350, {0, 87, 0, 466, 350}},
    };
    for (const Case& c : cases) {
        const Fit f = FitPicture(c.outW, c.outH, c.mode);
        EXPECT_EQ((std::tuple{f.factor, f.x, f.y, f.w, f.h}),
                  (std::tuple{c.fit.factor, c.fit.x, c.fit.y, c.fit.w, c.fit.h}))
            << c.mode.card << " in " << c.outW << "x" << c.outH;
    }
}

// A desktop of several monitors: a picture on each, fitted to that monitor alone.
TEST(Fit, EachMonitorItsOwnPicture) {
    const ScreenMode& vga = *ModeOfCard("vga");
    struct Case {
        const char* name;
        int outW, outH;
        std::vector<Area> monitors;
        std::vector<Fit> fits;
    } const cases[] = {
        {"no monitor known: the output", 1920, 1080, {}, {{2, 320, 60, 1280, 960}}},
        {"one monitor", 1920, 1080, {{0, 0, 1920, 1080}}, {{2, 320, 60, 1280, 960}}},
        {"two side by side, different sizes",
         2560,
         1080,
         {{0, 0, 1920, 1080}, {1920, 0, 640, 480}},
         {{2, 320, 60, 1280, 960}, {1, 1920, 0, 640, 480}}},
        {"one above the other",
         1280,
         1984,
         {{0, 0, 1280, 1024}, {0, 1024, 1280, 960}},
         {{2, 0, 32, 1280, 960}, {2, 0, 1024, 1280, 960}}},
        {"a small one shrinks, keeping its shape",
         1920,
         1400,
         {{0, 0, 1920, 1080}, {0, 1080, 320, 320}},
         {{2, 320, 60, 1280, 960}, {0, 0, 1120, 320, 240}}},
        {"clipped to the output, and one outside it gets none",
         1000,
         800,
         {{-200, 0, 1000, 800}, {1000, 0, 640, 480}},
         {{1, 80, 160, 640, 480}}},
    };
    for (const Case& c : cases) {
        // Each part's picture as a window of that part's size has it, placed in the part.
        std::vector<Fit> fits;
        for (const Area& a : MonitorAreas(c.outW, c.outH, c.monitors)) {
            Fit f = FitPicture(a.w, a.h, vga);
            f.x += a.x;
            f.y += a.y;
            fits.push_back(f);
        }
        ASSERT_EQ(fits.size(), c.fits.size()) << c.name;
        for (std::size_t i = 0; i < fits.size(); ++i)
            EXPECT_EQ(
                (std::tuple{fits[i].factor, fits[i].x, fits[i].y, fits[i].w, fits[i].h}),
                (std::tuple{c.fits[i].factor, c.fits[i].x, c.fits[i].y, c.fits[i].w, c.fits[i].h}))
                << c.name << ", monitor " << i;
    }
}

TEST(Fit, NewWindowTakesNinetyPercentOfTheDesktop) {
    const ScreenMode& vga = *ModeOfCard("vga");
    EXPECT_EQ(WindowFactor(1600, 1200, vga), 2);
    EXPECT_EQ(WindowFactor(1422, 1200, vga), 1) << "90 % of 1422 is below 1280";
    EXPECT_EQ(WindowFactor(3840, 2160, vga), 4);
    EXPECT_EQ(WindowFactor(800, 600, vga), 1);
    EXPECT_EQ(WindowFactor(300, 200, vga), 1) << "never below 1";
    EXPECT_EQ(WindowFactor(1600, 1200, *ModeOfCard("ega")), 2);
}

TEST(RowMapping, EgaRowsFillTheSquarePicture) {
    // Every screen row is shown, in order, on one or two of the 480 rows; none is skipped.
    int shown[350] = {};
    int previous = 0;
    for (int t = 0; t < 480; ++t) {
        const int r = SourceRow(t, 350, 480);
        ASSERT_TRUE(r == previous || r == previous + 1) << t;
        ++shown[r];
        previous = r;
    }
    for (int r = 0; r < 350; ++r) EXPECT_TRUE(shown[r] == 1 || shown[r] == 2) << r;
    EXPECT_EQ(SourceRow(479, 350, 480), 349);
    EXPECT_EQ(SourceRow(100, 480, 480), 100) << "VGA rows map to themselves";

    std::uint8_t pixels[2 * 3] = {1, 2, 3, 4, 5, 15};
    const Framebuffer screen{2, 3, 2, pixels};
    std::uint32_t out[2 * 4];
    ExpandToArgb(screen, 4, out, 2 * sizeof(std::uint32_t));
    const std::uint32_t blue = 0xFF0000AA, green = 0xFF00AA00, cyan = 0xFF00AAAA, red = 0xFFAA0000,
                        magenta = 0xFFAA00AA, white = 0xFFFFFFFF;
    const std::uint32_t expected[8] = {blue, green, blue, green, cyan, red, magenta, white};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

}  // namespace
