// Placement and nearest-pixel scaling of the terminal's picture.
#include "platform/adapters/terminal/picture.h"

#include <algorithm>
#include <cstring>

#include "platform/core/pixels.h"

Placement PlacePicture(const CellGrid& grid, int usableRows, const ScreenMode& mode, int maxWidth,
                       int maxHeight) {
    const int picW = mode.width, picH = SquareRows(mode);
    // Cells of at most kMaxCellSide (GridOf), so these stay far inside an int.
    const int textW = std::max(0, grid.cols * grid.cellW),
              textH = std::max(0, usableRows * grid.cellH);
    const int fullW = maxWidth > 0 ? std::min(textW, maxWidth) : textW;
    const int fullH = maxHeight > 0 ? std::min(textH, maxHeight) : textH;
    const int areaW = std::min(fullW, kMaxPictureSide), areaH = std::min(fullH, kMaxPictureSide);
    Placement p;
    p.factor = std::max(1, std::min(areaW / picW, areaH / picH));
    p.held = std::min(fullW / picW, fullH / picH) > p.factor;
    const int bare =
        std::min(std::min(textW, kMaxPictureSide) / picW, std::min(textH, kMaxPictureSide) / picH);
    p.limited = bare > p.factor;
    p.width = picW * p.factor;
    p.height = picH * p.factor;
    if (p.width > areaW || p.height > areaH) {
        p.cropped = true;
        const int scaledW = p.width, scaledH = p.height;
        p.width = std::max(1, std::min(p.width, areaW));
        p.height = std::max(1, std::min(p.height, areaH));
        // The picture's centre: the globe, not the empty rows above it.
        p.left = (scaledW - p.width) / 2;
        p.top = (scaledH - p.height) / 2;
    }
    // Centred on whole cells of the text area: a picture can only start at a cell's corner.
    if (grid.cellW > 0) p.col = std::max(0, (textW - p.width) / 2 / grid.cellW);
    if (grid.cellH > 0) p.row = std::max(0, (textH - p.height) / 2 / grid.cellH);
    return p;
}

void ScalePicturePart(const Framebuffer& screen, int rows, int factor, int left, int top, int width,
                      int height, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(width) * height);
    std::uint8_t* dst = out.data();
    // The columns of the part that the picture covers.
    const int inside = std::clamp(screen.width * factor - left, 0, width);
    for (int y = 0; y < height; ++y, dst += width) {
        // Rows of one source row are copies of the first.
        if (y > 0 && (top + y) % factor != 0) {
            std::memcpy(dst, dst - width, static_cast<std::size_t>(width));
            continue;
        }
        const int t = std::min((top + y) / factor, rows - 1);
        const std::uint8_t* src =
            screen.pixels +
            static_cast<std::size_t>(SourceRow(t, screen.height, rows)) * screen.pitch;
        if (factor == 1) {
            std::memcpy(dst, src + left, static_cast<std::size_t>(inside));
        } else {
            for (int x = 0; x < inside; ++x) dst[x] = src[(left + x) / factor];
        }
        if (inside < width) std::memset(dst + inside, 0, static_cast<std::size_t>(width - inside));
    }
}

void ScaledRowsOf(int top, int bottom, int srcRows, int rows, int factor, int& first, int& last) {
    const PixelRect r = PictureRowsOf(PixelRect{0, top, 0, bottom}, srcRows, rows);
    first = r.top * factor;
    last = (r.bottom + 1) * factor - 1;
}
