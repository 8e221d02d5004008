// The screen modes the graphics service can run, one table: which card has them, the driver and
// mode numbers InitGraph writes back, the size, colours, the shape of a pixel on the monitor and
// the driver file the status texts name. Read by the graphics service, settings and adapters.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics.h"

struct ScreenMode {
    const char* card;  // GLOBE_CARD value of the card whose high-resolution mode this is
    std::int16_t driver, mode;
    int width, height, colours;
    double pixelAspect;      // a pixel's height over its width on the 4:3 monitor
    const char* driverFile;  // without ".BGI"
};

inline constexpr ScreenMode kScreenModes[] = {
    {"vga", VGA, VGAHi, 640, 480, 16, 1.0, "EGAVGA"},
    {"ega", EGA, EGAHi, 640, 350, 16, 480.0 / 350.0, "EGAVGA"},
};

// The mode of the card named `card`; nullptr for an unknown name (and for "none", no card).
const ScreenMode* ModeOfCard(std::string_view card);

// Rows of a picture whose pixels are square: height scaled by the pixel aspect (480 for EGA).
int SquareRows(const ScreenMode& mode);
