// The three ways the terminal adapter draws the picture, one object each behind one small
// interface, so the adapter does not ask which at every step: kitty images, sixel, braille text.
// Each fits the picture to the terminal's cells, says how for the status line and encodes
// frames with the pure encoders (kitty.h, sixel.h, braille.h).
#pragma once

#include <string>
#include <vector>

#include "platform/adapters/terminal/braille.h"
#include "platform/adapters/terminal/picture.h"
#include "platform/adapters/terminal/sequences.h"
#include "platform/adapters/terminal/sixel.h"
#include "platform/adapters/terminal/status.h"
#include "platform/adapters/terminal/tmux.h"
#include "platform/core/framebuffer.h"
#include "platform/core/modes.h"

class TerminalDrawing {
  public:
    virtual ~TerminalDrawing() = default;
    // Fits the picture of `mode` into the first `usableRows` rows of `grid`; what the status
    // line says of it. The next frame is drawn whole.
    virtual StatusState Fit(const CellGrid& grid, int usableRows, const ScreenMode& mode) = 0;
    // The frame, or (`whole` false) what changed of it since the frame encoded last, within
    // `changed`, appended to `out`.
    virtual void Encode(const Framebuffer& screen, bool whole, const PixelRect& changed,
                        std::string& out) = 0;
    // What clears the screen for a new layout.
    virtual std::string Clear(int rows) const;
    // The colours of empty cells.
    virtual std::string Background() const { return seq::kBlackCells; }
    // What leaving the picture must also undo (written by the crash handler too).
    virtual std::string LeaveBytes() const { return ""; }
    // The terminal was put back: nothing of ours is on it any more.
    virtual void Left() {}
    // Whether the drawing is bound by the largest image the terminal shows, which it says when
    // asked and which can change with its size (xterm answers the smaller of its cap and its
    // window); and that limit, answered anew.
    virtual bool Limited() const { return false; }
    virtual void Limit(int width, int height) {
        (void)width;
        (void)height;
    }
};

// kitty's graphics protocol: the picture pixel for pixel, whole frames under alternating ids,
// changes edited into the image shown.
class KittyDrawing final : public TerminalDrawing {
  public:
    StatusState Fit(const CellGrid& grid, int usableRows, const ScreenMode& mode) override;
    void Encode(const Framebuffer& screen, bool whole, const PixelRect& changed,
                std::string& out) override;
    std::string Clear(int rows) const override;
    std::string LeaveBytes() const override;
    void Left() override { shown_ = 0; }

  private:
    Placement place_;
    int rows_ = 0;      // the picture's square-pixel rows
    int shown_ = 0;     // the id of the image on the screen, 0 before the first
    PixelRect before_;  // what the edit before the last changed (empty after a whole frame)
    std::vector<std::uint8_t> image_;
    std::string png_;
};

// Sixel: whole cell rows from the first that changed to the last, within the largest image the
// terminal shows. Inside tmux each image goes through passthrough to the terminal outside,
// placed at the pane's cells there, the cursor tmux keeps for that terminal saved and put back.
class SixelDrawing final : public TerminalDrawing {
  public:
    // `said`: the terminal answered its largest image; else the limit is a guess (xterm's
    // default), and the status line says so where it holds the picture.
    SixelDrawing(int maxWidth, int maxHeight, bool said = true)
        : maxWidth_(maxWidth), maxHeight_(maxHeight), said_(said) {}
    // Through tmux, the pane's top left cell at `origin` on the terminal outside.
    void ThroughTmux(const PaneOrigin& origin) {
        tmux_ = true;
        origin_ = origin;
    }
    StatusState Fit(const CellGrid& grid, int usableRows, const ScreenMode& mode) override;
    bool Limited() const override { return true; }
    void Limit(int width, int height) override {
        maxWidth_ = width;
        maxHeight_ = height;
        said_ = true;
    }
    void Encode(const Framebuffer& screen, bool whole, const PixelRect& changed,
                std::string& out) override;

  private:
    int maxWidth_, maxHeight_;
    bool said_;
    bool tmux_ = false;
    PaneOrigin origin_;
    std::string unwrapped_;  // one image through tmux, before it is wrapped
    CellGrid grid_;
    Placement place_;
    int rows_ = 0;
    std::vector<std::uint8_t> image_;
    SixelEncoder sixel_;
};

// Unicode braille, 2x4 dots a cell, only the cells that changed.
class TextDrawing final : public TerminalDrawing {
  public:
    explicit TextDrawing(ColourDepth depth) : depth_(depth) {}
    StatusState Fit(const CellGrid& grid, int usableRows, const ScreenMode& mode) override;
    void Encode(const Framebuffer& screen, bool whole, const PixelRect& changed,
                std::string& out) override;
    std::string Background() const override;

  private:
    ColourDepth depth_;
    BrailleFit fit_;
    BrailleFolder folder_;
    std::vector<BrailleCell> cells_, shown_;
};
