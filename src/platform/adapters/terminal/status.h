// The terminal's status line, on its last row: how the picture is drawn and how to leave, shortened
// to fit the width a whole part at a time, never cut inside a word.
// Unit-tested as a table of widths and states.
#pragma once

#include <string>

struct StatusState {
    std::string how;  // "kitty 2×", "sixel 1×", "text"
    std::string crop;  // "", or what is shown of a picture too large: "top left 600×400 of 640×480"
    std::string hint;   // "", or how to get more: "for pixels: set -g allow-passthrough on"
    bool held = false;  // Pause holds the run
};

// The longest of: "globe: HOW[, CROP][ · HINT] · Esc ends · Ctrl+C breaks", the same without
// "globe: ", (with a hint) without the break, then without the hint, without the crop's size
// (", cropped"), without the break, "Esc ends"; that fits in `columns` (counting characters,
// each one column wide). Empty if not even that fits. While held: "globe: held: press a key to go
// on · Ctrl+C breaks", shortened the same way down to "held".
std::string StatusLine(const StatusState& state, int columns);
