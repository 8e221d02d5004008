// The terminal's three drawings (drawing.h): each fits the picture to the cells, says how for the
// status line, and encodes frames with its encoder.
#include "platform/adapters/terminal/drawing.h"

#include <algorithm>

#include "platform/adapters/terminal/kitty.h"
#include "platform/adapters/terminal/sequences.h"
#include "platform/capture/png_writer.h"

namespace {

// kitty's whole frames alternate between two image ids (see KittyDrawing::Encode).
constexpr int kImageIds[2] = {1, 2};

// How a pixel picture is drawn: "kitty 2×", and what is cut off when even 1x does not fit.
StatusState PixelStatus(const char* how, const Placement& place, const ScreenMode& mode) {
    StatusState status;
    status.how = std::string(how) + " " + std::to_string(place.factor) + "×";
    if (place.cropped)
        status.crop = "centre " + std::to_string(place.width) + "×" + std::to_string(place.height) +
                      " of " + std::to_string(mode.width) + "×" + std::to_string(SquareRows(mode));
    if (place.held) status.hint = "held at the largest picture drawn";
    if (place.limited) status.hint = "held by the terminal's largest image";
    return status;
}

// The smallest rectangle holding both (either may be empty).
PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The terminal does not say how large its cells are: 1x at the top left.
Placement Unplaced(const ScreenMode& mode) {
    return Placement{1, 0, 0, mode.width, SquareRows(mode), false};
}

}  // namespace

std::string TerminalDrawing::Clear(int) const {
    return seq::kClear;
}

StatusState KittyDrawing::Fit(const CellGrid& grid, int usableRows, const ScreenMode& mode) {
    rows_ = SquareRows(mode);
    place_ =
        grid.cellW > 0 && grid.cellH > 0 ? PlacePicture(grid, usableRows, mode) : Unplaced(mode);
    return PixelStatus("kitty", place_, mode);
}

// Cleared a line at a time: kitty's clear of the whole screen also deletes its images, and the
// picture on it stays until the next frame, placed anew, takes over.
std::string KittyDrawing::Clear(int rows) const {
    std::string bytes;
    for (int r = 0; r < rows; ++r) bytes += seq::CursorTo(r, 0) + seq::kEraseLine;
    return bytes;
}

std::string KittyDrawing::LeaveBytes() const {
    return KittyDelete(kImageIds[0]) + KittyDelete(kImageIds[1]);
}

// A whole frame goes under the other id and then the one before is deleted, so there is never
// a moment without a picture (an image is replaced, and so gone, as soon as a new one of its id
// starts to arrive). After it, only what changed is scaled and sent, edited into the image
// shown, which stays on the screen until the edit has arrived: the rectangle that changed since
// the frame before and the one before that, so that an edit kitty loses (kitty 0.26 on a busy
// machine drops a command now and then, "[PARSE ERROR] Unrecognized APC code") is made good by
// the next instead of leaving its dots on the picture. The globe's changes overlap from frame to
// frame: the two together are hardly larger than one.
void KittyDrawing::Encode(const Framebuffer& screen, bool whole, const PixelRect& changed,
                          std::string& out) {
    int left = 0, top = 0, right = place_.width - 1, bottom = place_.height - 1;
    whole = whole || shown_ == 0;
    if (!whole) {
        const PixelRect part = Union(changed, before_);
        before_ = changed;
        // In the scaled picture, then in the part of it shown.
        ScaledRowsOf(part.top, part.bottom, screen.height, rows_, place_.factor, top, bottom);
        top = std::max(top - place_.top, 0);
        bottom = std::min(bottom - place_.top, place_.height - 1);
        left = std::max(part.left * place_.factor - place_.left, 0);
        right = std::min((part.right + 1) * place_.factor - 1 - place_.left, place_.width - 1);
        if (left > right || top > bottom) return;  // the change is outside the part shown
    } else {
        before_ = PixelRect{};
    }
    const int width = right - left + 1, height = bottom - top + 1;
    ScalePicturePart(screen, rows_, place_.factor, place_.left + left, place_.top + top, width,
                     height, image_);
    if (!EncodePalettePng(Framebuffer{width, height, width, image_.data()}, png_)) return;
    if (!whole) {
        KittyEdit(png_, shown_, left, top, out);
        return;
    }
    out += seq::CursorTo(place_.row, place_.col);
    const int next = shown_ == kImageIds[0] ? kImageIds[1] : kImageIds[0];
    KittyImage(png_, next, out);
    if (shown_ != 0) out += KittyDelete(shown_);
    shown_ = next;
}

StatusState SixelDrawing::Fit(const CellGrid& grid, int usableRows, const ScreenMode& mode) {
    grid_ = grid;
    rows_ = SquareRows(mode);
    place_ = grid.cellW > 0 && grid.cellH > 0
                 ? PlacePicture(grid, usableRows, mode, maxWidth_, maxHeight_)
                 : Unplaced(mode);
    StatusState status = PixelStatus("sixel", place_, mode);
    // A limit the terminal did not say is xterm's default, a guess: said as one.
    if (place_.limited && !said_)
        status.hint = "held at " + std::to_string(maxWidth_) + "×" + std::to_string(maxHeight_) +
                      ": the terminal's largest image is unknown";
    return status;
}

void SixelDrawing::Encode(const Framebuffer& screen, bool whole, const PixelRect& changed,
                          std::string& out) {
    int first = 0, last = place_.height - 1;
    if (!whole && grid_.cellH > 0) {
        // In the scaled picture, then in the part of it shown.
        ScaledRowsOf(changed.top, changed.bottom, screen.height, rows_, place_.factor, first, last);
        first = std::max(first - place_.top, 0);
        last -= place_.top;
        if (last < 0) return;  // the change is above the part shown
        // Whole cell rows: an image starts at a cell's top, and some terminals (mlterm)
        // replace every cell an image touches whole, blanking the rest of its last row.
        first = first / grid_.cellH * grid_.cellH;
        last = std::min((last / grid_.cellH + 1) * grid_.cellH - 1, place_.height - 1);
    }
    if (first > last) return;
    ScalePicturePart(screen, rows_, place_.factor, place_.left, place_.top, place_.width,
                     place_.height, image_);
    const int row = place_.row + (grid_.cellH > 0 ? first / grid_.cellH : 0);
    if (!tmux_) {
        out += seq::CursorTo(row, place_.col);
        sixel_.Encode(image_.data(), place_.width, first, last, out);
        return;
    }
    unwrapped_ = seq::kSaveCursor + seq::CursorTo(origin_.row + row, origin_.col + place_.col);
    sixel_.Encode(image_.data(), place_.width, first, last, unwrapped_);
    out += TmuxPassthrough(unwrapped_ + seq::kRestoreCursor);
}

StatusState TextDrawing::Fit(const CellGrid& grid, int usableRows, const ScreenMode& mode) {
    fit_ = FitBraille(grid, usableRows, mode.width, mode.height);
    shown_.clear();
    return StatusState{"text", "", ""};
}

std::string TextDrawing::Background() const {
    return depth_ == ColourDepth::Rgb24 ? seq::kBlackCellsRgb : seq::kBlackCells;
}

void TextDrawing::Encode(const Framebuffer& screen, bool whole, const PixelRect&,
                         std::string& out) {
    if (fit_.cols < 1 || fit_.rows < 1) return;
    folder_.Fold(screen, fit_.cols, fit_.rows, cells_);
    whole = whole || shown_.size() != cells_.size();
    for (int r = 0; r < fit_.rows; ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * fit_.cols;
        EncodeBrailleRow(&cells_[at], whole ? nullptr : &shown_[at], fit_.cols, fit_.row + r,
                         fit_.col, depth_, out);
    }
    out += Background();
    shown_.swap(cells_);
}
