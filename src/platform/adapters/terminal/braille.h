// The text picture: the screen folded onto the terminal's cells as Unicode braille patterns, 2x4
// dots a cell, one colour a cell, in 24-bit colour or the 16 ANSI colours.
// Unit-tested on small fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/adapters/terminal/picture.h"
#include "platform/core/framebuffer.h"

struct BrailleCell {
    std::uint8_t dots = 0;    // the braille pattern's eight dot bits (U+2800 + dots)
    std::uint8_t colour = 0;  // palette index of its dots
    bool operator==(const BrailleCell&) const = default;
};

// The cells the whole screen takes in the first `usableRows` rows, keeping the picture's 4:3
// shape for cells of cellW x cellH pixels (twice as tall as wide when the terminal does not
// say), never finer than one screen pixel a dot; and where it starts, centred.
struct BrailleFit {
    int cols = 0, rows = 0;
    int col = 0, row = 0;
};
BrailleFit FitBraille(const CellGrid& grid, int usableRows, int screenW, int screenH);

// Folds `screen` onto cols x rows cells: a dot is lit where any of its screen pixels is, and
// a cell's colour is the one that lights most of its pixels (a tie goes to the higher index).
class BrailleFolder {
  public:
    void Fold(const Framebuffer& screen, int cols, int rows, std::vector<BrailleCell>& cells);

  private:
    std::vector<std::uint16_t> counts_;  // lit pixels per cell and colour
    std::vector<int> touched_;           // cells with any count, to clear them again
    std::vector<int> dotOfX_, dotOfY_;
};

enum class ColourDepth { Ansi16, Rgb24 };

// Cell row `row` of the picture at screen cell (top + row, left), from its first to its last
// cell that differs from `before` (all of it when before is nullptr); nothing if none differs.
void EncodeBrailleRow(const BrailleCell* now, const BrailleCell* before, int cols, int top,
                      int left, ColourDepth depth, std::string& out);
