// Where the screen goes on a terminal that shows pixels (kitty, sixel): a whole factor that fits
// the text area, centred on whole cells, cropped to its centre (the globe) when even 1x does not
// fit; and the scaled image itself. Unit-tested as a table.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/core/modes.h"

// The terminal's text area: cells, and the size of one cell in pixels.
struct CellGrid {
    int cols = 0, rows = 0;
    int cellW = 0, cellH = 0;
};

struct Placement {
    int factor = 1;
    int col = 0, row = 0;       // the picture's top-left cell, from 0
    int width = 0, height = 0;  // the pixels shown: the scaled picture, or the part that fits
    bool cropped = false;       // even 1x does not fit: only the centre part is shown
    bool held = false;          // a larger factor would fit the text area, but not the ceiling
    bool limited = false;       // a larger factor would fit the text area, but not the terminal's
                                // largest image
    int left = 0, top = 0;      // where the part shown starts in the scaled picture
};

// What a terminal's answers may make the picture, however large the sizes it reports: cells of
// at most kMaxCellSide pixels a side (the adapter's grid holds no larger), and a picture of at
// most kMaxPictureSide a side (64 MB scaled).
constexpr int kMaxCellSide = 512;
constexpr int kMaxPictureSide = 8192;

// Places the picture (the mode's size with square pixels) in the first `usableRows` rows, and
// within `maxWidth` x `maxHeight` pixels where those are above 0 (the largest image the
// terminal shows), and within kMaxPictureSide.
Placement PlacePicture(const CellGrid& grid, int usableRows, const ScreenMode& mode,
                       int maxWidth = 0, int maxHeight = 0);

// The width x height pixels from (left, top) of the picture scaled by `factor`, as palette
// indices row after row (black past the picture's right edge); `rows` is the picture's height
// in square pixels (480 for EGA's 350).
void ScalePicturePart(const Framebuffer& screen, int rows, int factor, int left, int top, int width,
                      int height, std::vector<std::uint8_t>& out);
// Its top-left part.
inline void ScalePicture(const Framebuffer& screen, int rows, int factor, int width, int height,
                         std::vector<std::uint8_t>& out) {
    ScalePicturePart(screen, rows, factor, 0, 0, width, height, out);
}

// The picture rows (of `rows`) that show screen rows top..bottom, scaled by `factor`.
void ScaledRowsOf(int top, int bottom, int srcRows, int rows, int factor, int& first, int& last);
