// Which pixels of an X11 window a change between two frames covers, as points and rectangles by
// colour (fills.h).
#include "platform/x11/fills.h"

#include "platform/core/changes.h"
#include "platform/core/pixels.h"

namespace {

// One screen row's changed pixels within left..right, each as the F x T window pixels it covers
// from (x0 + x * F, top) on, as points of its colour. F and T known to the compiler: the blocks
// a window at 1x to 4x has.
template <int F, int T>
void RowPoints(const std::uint8_t* was, const std::uint8_t* is, int left, int right, int y, int x0,
               int top, WindowFills& out) {
    ForEachChangeInRow(was, is, y, left, right, [&](int x, int, int pixel) {
        WindowPoint* p = out.Add(pixel & 0x0F, F * T);
        const int wx = x0 + x * F;
        for (int dy = 0; dy < T; ++dy)
            for (int dx = 0; dx < F; ++dx)
                *p++ = WindowPoint{static_cast<std::int16_t>(wx + dx),
                                   static_cast<std::int16_t>(top + dy)};
    });
}

using RowPointsFn = void (*)(const std::uint8_t*, const std::uint8_t*, int, int, int, int, int,
                             WindowFills&);

// The row's points for a block of f x tall window pixels, or nullptr where it goes as
// rectangles (more than kMostPoints).
RowPointsFn PointsFor(int f, int tall) {
    switch (f * 100 + tall) {
        case 101: return RowPoints<1, 1>;
        case 102: return RowPoints<1, 2>;
        case 202: return RowPoints<2, 2>;
        case 204: return RowPoints<2, 4>;
        case 303: return RowPoints<3, 3>;
        case 404: return RowPoints<4, 4>;
        default: return nullptr;
    }
}
static_assert(4 * 4 <= kMostPoints && 3 * 6 > kMostPoints && 4 * 8 > kMostPoints,
              "every block of at most kMostPoints pixels is one of PointsFor's");

}  // namespace

void ChangedFills(const std::uint8_t* shown, const Framebuffer& screen, const PixelRect& changed,
                  int rows, const Fit& fit, WindowFills& out) {
    out.Clear();
    if (changed.Empty()) return;
    const int f = fit.factor;
    const int columns = changed.right - changed.left + 1;
    for (int y = changed.top; y <= changed.bottom; ++y) {
        const std::uint8_t* was = shown + static_cast<std::size_t>(y) * screen.pitch;
        const std::uint8_t* is = screen.pixels + static_cast<std::size_t>(y) * screen.pitch;
        // The row's picture rows, in window pixels.
        const PixelRect picture = PictureRowsOf(PixelRect{0, y, 0, y}, screen.height, rows);
        const int top = fit.y + picture.top * f;
        const int tall = (picture.bottom - picture.top + 1) * f;
        if (const RowPointsFn points = f * tall <= kMostPoints ? PointsFor(f, tall) : nullptr) {
            out.Room(columns * f * tall);  // the most a row can add to one colour
            points(was, is, changed.left, changed.right, y, fit.x, top, out);
            continue;
        }
        ForEachChangeInRow(was, is, y, changed.left, changed.right, [&](int x, int, int pixel) {
            auto& rects = out.rects[static_cast<std::size_t>(pixel & 0x0F)];
            const int left = fit.x + x * f;
            if (!rects.empty() && rects.back().y == top &&
                rects.back().x + rects.back().width == left) {
                rects.back().width = static_cast<std::uint16_t>(rects.back().width + f);
                return;
            }
            rects.push_back(
                WindowRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                           static_cast<std::uint16_t>(f), static_cast<std::uint16_t>(tall)});
        });
    }
}

bool WindowFills::Empty() const {
    for (std::size_t c = 0; c < 16; ++c)
        if (count_[c] != 0 || !rects[c].empty()) return false;
    return true;
}

void WindowFills::Clear() {
    count_.fill(0);
    for (auto& r : rects) r.clear();
}

void WindowFills::Room(int more) {
    for (std::size_t c = 0; c < 16; ++c)
        if (store_[c].size() < count_[c] + static_cast<std::size_t>(more))
            store_[c].resize(count_[c] + static_cast<std::size_t>(more));
}
