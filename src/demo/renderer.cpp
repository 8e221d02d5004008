// DrawGlobe and its two plotting procedures. Rings go 1..10 with the colour stepped before each
// ring (3, 5, 2, 4, 1, ...); within a ring meridian and parallel points alternate, so where
// points share a pixel the highest-numbered ring wins. Called by the driver.
#include "renderer.h"

#include "globe.h"
#include "platform/core/graphics.h"
#include "startup.h"

std::uint8_t RingColor;

namespace {

void Plot(const GlobePoint& point) {
    PutPixel(static_cast<std::int16_t>(CenterX + point.x),
             static_cast<std::int16_t>(CenterY - point.y), static_cast<std::uint16_t>(RingColor));
}

}  // namespace

void PlotMeridianPoint(std::uint8_t J, std::uint8_t I) {
    Plot(MeridianTable[J - 1][I - 1]);
}
void PlotParallelPoint(std::uint8_t J, std::uint8_t I) {
    Plot(ParallelTable[J - 1][I - 1]);
}

void DrawGlobe() {
    RingColor = 1;
    for (std::uint8_t i = 1; i <= RingCount; ++i) {
        RingColor = static_cast<std::uint8_t>(((RingColor + 1) % 5) + 1);
        for (std::uint8_t j = 1; j <= RingPoints; ++j) {
            PlotMeridianPoint(j, i);
            PlotParallelPoint(j, i);
        }
    }
}
