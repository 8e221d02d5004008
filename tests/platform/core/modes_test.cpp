// Unit tests of the screen mode table: the two cards' modes and the square-pixel picture height.
#include "platform/core/modes.h"

#include <gtest/gtest.h>

namespace {

// Both "none" and an unknown card name give a null pointer, so a caller of ModeOfCard has to check
// before it reads a mode.
TEST(Modes, CardsAndTheirModes) {
    const ScreenMode* vga = ModeOfCard("vga");
    const ScreenMode* ega = ModeOfCard("ega");
    // Fatal checks, since the lines below read through both pointers.
    ASSERT_NE(vga, nullptr);
    ASSERT_NE(ega, nullptr);
    EXPECT_EQ(ModeOfCard("none"), nullptr);
    EXPECT_EQ(ModeOfCard("cga"), nullptr);
    EXPECT_EQ((std::tuple{vga->driver, vga->mode, vga->width, vga->height, vga->colours}),
              (std::tuple{VGA, VGAHi, 640, 480, 16}));
    EXPECT_EQ((std::tuple{ega->driver, ega->mode, ega->width, ega->height, ega->colours}),
              (std::tuple{EGA, EGAHi, 640, 350, 16}));
    EXPECT_STREQ(vga->driverFile, "EGAVGA");
    EXPECT_STREQ(ega->driverFile, "EGAVGA");
    // 640 by 480 is already 4:3, so its rows stay as they are; the 350 rows of the other mode are
    // stretched to the same 480.
    EXPECT_EQ(SquareRows(*vga), 480);
    EXPECT_EQ(SquareRows(*ega), 480) << "an EGA pixel is 480/350 times as tall as it is wide";
}

}  // namespace
