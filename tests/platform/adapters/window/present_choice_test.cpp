// Unit tests of the choice of the way the window presents frames (present_choice.h).
#include "platform/adapters/window/present_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Asked for by name, only that way; automatic, the GPU only where it can be one, the CPU next,
// any renderer last (a display whose surface the CPU path cannot use).
TEST(PresentersToTry, ByTheSettingAndWhatTheDisplayOffers) {
    using K = PresenterKind;
    struct Case {
        PresentWay asked;
        bool x11, direct;
        std::vector<K> ways;
    } const cases[] = {
        {PresentWay::Auto, true, true, {K::Gpu, K::X11Fills, K::SurfaceTiles, K::AnyRenderer}},
        {PresentWay::Auto, true, false, {K::X11Fills, K::SurfaceTiles, K::AnyRenderer}},
        {PresentWay::Auto, false, false, {K::Gpu, K::SurfaceTiles, K::AnyRenderer}},
        {PresentWay::Gpu, true, false, {K::AnyRenderer}},
        {PresentWay::Gpu, false, true, {K::AnyRenderer}},
        {PresentWay::Cpu, true, true, {K::X11Fills, K::SurfaceTiles}},
        {PresentWay::Cpu, false, true, {K::SurfaceTiles}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresentersToTry(c.asked, c.x11, c.direct), c.ways)
            << static_cast<int>(c.asked) << " x11 " << c.x11 << " direct " << c.direct;
    EXPECT_TRUE(UsesRenderer(K::Gpu) && UsesRenderer(K::AnyRenderer));
    EXPECT_FALSE(UsesRenderer(K::X11Fills) || UsesRenderer(K::SurfaceTiles));
}

// In step with the display only when paced at a pace it can show: 60 on 60 Hz and faster, not
// 120 on 60 Hz (each present would wait a refresh), never unpaced.
TEST(InStepWithDisplay, OnlyPacedAtAPaceTheDisplayShows) {
    struct Case {
        bool paced;
        int fps, hz;
        bool inStep;
    } const cases[] = {
        {true, 60, 60, true}, {true, 60, 144, true},  {true, 120, 60, false},
        {true, 30, 60, true}, {false, 60, 60, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InStepWithDisplay(c.paced, c.fps, c.hz), c.inStep)
            << c.paced << " " << c.fps << " at " << c.hz << " Hz";
}

}  // namespace
