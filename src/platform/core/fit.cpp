// Whole-factor fit of the picture, with a shape-keeping shrink below 1x.
#include "fit.h"

#include <algorithm>

Fit FitPicture(int outW, int outH, const ScreenMode& mode) {
    const int picW = mode.width, picH = SquareRows(mode);
    Fit fit{std::min(outW / picW, outH / picH), 0, 0, 0, 0};
    if (fit.factor >= 1) {
        fit.w = picW * fit.factor;
        fit.h = picH * fit.factor;
    } else {
        fit.factor = 0;
        const double f =
            std::min(static_cast<double>(outW) / picW, static_cast<double>(outH) / picH);
        fit.w = std::max(1, static_cast<int>(picW * f));
        fit.h = std::max(1, static_cast<int>(picH * f));
    }
    fit.x = (outW - fit.w) / 2;
    fit.y = (outH - fit.h) / 2;
    return fit;
}

std::vector<Area> MonitorAreas(int outW, int outH, const std::vector<Area>& monitors) {
    std::vector<Area> areas;
    for (const Area& m : monitors) {
        const int left = std::max(0, m.x), top = std::max(0, m.y);
        const int right = std::min(outW, m.x + m.w), bottom = std::min(outH, m.y + m.h);
        if (right > left && bottom > top)
            areas.push_back(Area{left, top, right - left, bottom - top});
    }
    if (areas.empty()) areas.push_back(Area{0, 0, outW, outH});
    return areas;
}

int WindowFactor(int usableW, int usableH, const ScreenMode& mode) {
    return std::max(1,
                    std::min(usableW * 9 / 10 / mode.width, usableH * 9 / 10 / SquareRows(mode)));
}
