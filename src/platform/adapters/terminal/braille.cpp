// Folding by counting lit pixels per cell; rows written with cursor moves and SGR colours.
#include "platform/adapters/terminal/braille.h"

#include <algorithm>

#include "platform/adapters/terminal/sequences.h"

namespace {

// The braille dot bit of column dx (0..1) and row dy (0..3) in a cell.
constexpr std::uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The ANSI colour (SGR foreground code) nearest each default palette entry.
constexpr int kAnsiForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                     90, 94, 92, 96, 91, 95, 93, 97};

void AppendNumber(int n, std::string& out) {
    out += std::to_string(n);
}

void AppendColour(int colour, ColourDepth depth, std::string& out) {
    out += seq::kCsi;
    if (depth == ColourDepth::Rgb24) {
        const Rgb& c = kDefaultPalette[colour];
        out += "38;2;";
        AppendNumber(c.r, out);
        out += ';';
        AppendNumber(c.g, out);
        out += ';';
        AppendNumber(c.b, out);
    } else {
        AppendNumber(kAnsiForeground[colour], out);
    }
    out += 'm';
}

}  // namespace

BrailleFit FitBraille(const CellGrid& grid, int usableRows, int screenW, int screenH) {
    BrailleFit fit;
    if (grid.cols < 1 || usableRows < 1) return fit;
    // A cell's height over its width; the picture is 4:3 whatever the screen mode.
    const double cellShape =
        grid.cellW > 0 && grid.cellH > 0 ? static_cast<double>(grid.cellH) / grid.cellW : 2.0;
    const int maxCols = std::min(grid.cols, std::max(1, screenW / 2));
    const int maxRows = std::min(usableRows, std::max(1, screenH / 4));
    // Rows for the full width, then columns for those rows, so both fit.
    fit.rows = std::clamp(static_cast<int>(maxCols * 3.0 / (4.0 * cellShape)), 1, maxRows);
    fit.cols = std::clamp(static_cast<int>(fit.rows * 4.0 * cellShape / 3.0 + 0.5), 1, maxCols);
    fit.col = (grid.cols - fit.cols) / 2;
    fit.row = (usableRows - fit.rows) / 2;
    return fit;
}

void BrailleFolder::Fold(const Framebuffer& screen, int cols, int rows,
                         std::vector<BrailleCell>& cells) {
    cells.assign(static_cast<std::size_t>(cols) * rows, BrailleCell{});
    counts_.resize(static_cast<std::size_t>(cols) * rows * 16);
    dotOfX_.resize(static_cast<std::size_t>(screen.width));
    dotOfY_.resize(static_cast<std::size_t>(screen.height));
    for (int x = 0; x < screen.width; ++x)
        dotOfX_[x] = static_cast<int>(static_cast<long long>(x) * cols * 2 / screen.width);
    for (int y = 0; y < screen.height; ++y)
        dotOfY_[y] = static_cast<int>(static_cast<long long>(y) * rows * 4 / screen.height);
    for (int y = 0; y < screen.height; ++y) {
        const std::uint8_t* row = screen.pixels + static_cast<std::size_t>(y) * screen.pitch;
        const int dy = dotOfY_[y];
        for (int x = 0; x < screen.width; ++x) {
            const int colour = row[x] & 0x0F;
            if (colour == 0) continue;
            const int dx = dotOfX_[x];
            const int cell = (dy / 4) * cols + dx / 2;
            cells[cell].dots |= kDotBit[dy % 4][dx % 2];
            std::uint16_t* count = &counts_[static_cast<std::size_t>(cell) * 16];
            if (cells[cell].colour == 0) {  // first lit pixel of the cell: its counts start
                cells[cell].colour = 1;
                touched_.push_back(cell);
            }
            ++count[colour];
        }
    }
    for (const int cell : touched_) {
        std::uint16_t* count = &counts_[static_cast<std::size_t>(cell) * 16];
        int best = 15;
        for (int c = 14; c >= 1; --c)
            if (count[c] > count[best]) best = c;
        cells[cell].colour = static_cast<std::uint8_t>(best);
        std::fill(count, count + 16, 0);
    }
    touched_.clear();
}

void EncodeBrailleRow(const BrailleCell* now, const BrailleCell* before, int cols, int top,
                      int left, ColourDepth depth, std::string& out) {
    int first = 0, last = cols - 1;
    if (before != nullptr) {
        while (first < cols && now[first] == before[first]) ++first;
        if (first == cols) return;
        while (now[last] == before[last]) --last;
    }
    out += seq::kCsi;
    AppendNumber(top + 1, out);
    out += ';';
    AppendNumber(left + first + 1, out);
    out += 'H';
    int colour = -1;
    for (int c = first; c <= last; ++c) {
        const BrailleCell& cell = now[c];
        if (cell.dots == 0) {
            out += ' ';
            continue;
        }
        if (cell.colour != colour) {
            AppendColour(cell.colour, depth, out);
            colour = cell.colour;
        }
        out += static_cast<char>(0xE2);
        out += static_cast<char>(0xA0 | (cell.dots >> 6));
        out += static_cast<char>(0x80 | (cell.dots & 0x3F));
    }
}
