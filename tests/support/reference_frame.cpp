// Reference frames: point (az, pol) of the sphere, tilted by the frame angle and plotted in ring
// order with the ring colours 3 5 2 4 1 3 5 2 4 1.
#include "support/reference_frame.h"

#include <cmath>

namespace {

constexpr double kRad = 614083138197.0 / 35184372088832.0;  // 614,083,138,197 x 2^-45
constexpr unsigned char kRingColour[10] = {3, 5, 2, 4, 1, 3, 5, 2, 4, 1};

struct Point {
    int x, y, z;
};

Point Sphere(int az, int pol) {
    const double a = kRad * az, p = kRad * pol;
    return {static_cast<int>((std::cos(a) * std::sin(p)) * 200.0),
            static_cast<int>((std::sin(a) * std::sin(p)) * 200.0),
            static_cast<int>(std::cos(p) * 200.0)};
}

}  // namespace

std::vector<std::uint8_t> ReferenceFrame(std::uint64_t frame, int width, int height) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height, 0);
    // Frame 0 is the generator's second call: phase 180 on even frames, 0 on odd ones.
    const int phase = frame % 2 == 0 ? 180 : 0;
    const double t = kRad * static_cast<double>(frame % 65536);
    const double s = std::sin(t), c = std::cos(t);
    const int cx = (width - 1) / 2, cy = (height - 1) / 2;
    auto plot = [&](Point p, unsigned char colour) {
        const int up = static_cast<int>((s * p.y) + (c * p.z));
        const int x = cx + p.x, y = cy - up;
        if (x >= 0 && x < width && y >= 0 && y < height)
            image[static_cast<std::size_t>(y) * width + x] = colour;
    };
    for (int ring = 0; ring < 10; ++ring) {
        const int ringAngle = (phase + 18 * ring) % 360;
        for (int point = 0; point < 180; ++point) {
            plot(Sphere(ringAngle, 2 * point), kRingColour[ring]);
            plot(Sphere(2 * point, ringAngle), kRingColour[ring]);
        }
    }
    return image;
}
