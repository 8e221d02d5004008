// Look-ups in the screen mode table.
#include "modes.h"

#include <cmath>

const ScreenMode* ModeOfCard(std::string_view card) {
    for (const ScreenMode& m : kScreenModes)
        if (card == m.card) return &m;
    return nullptr;
}

int SquareRows(const ScreenMode& mode) {
    return static_cast<int>(std::lround(mode.height * mode.pixelAspect));
}
