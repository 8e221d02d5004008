// Drawing through tmux: tmux 3.3 hands what a pane writes inside "ESC P tmux;... ESC \" (every ESC
// in it doubled) to the terminal it runs in, when the pane's allow-passthrough is on, and passes
// that terminal's answers back to the pane; and where the pane is, for a sixel picture placed in
// the terminal's own coordinates. Pure, unit-tested on byte strings.
#pragma once

#include <string>
#include <string_view>

// `bytes` for the terminal tmux runs in.
std::string TmuxPassthrough(std::string_view bytes);

// Where the pane's top left cell is on the terminal tmux runs in, from 0.
struct PaneOrigin {
    int row = 0, col = 0;
};

// What `tmux display-message -p` is asked for the pane's place: its top and left within the
// window, and the status line's lines and position (a status line at the top moves it down).
inline constexpr char kPaneFormat[] = "#{pane_top} #{pane_left} #{status} #{status-position}";
// Reads tmux's answer to kPaneFormat; false if it is not one.
bool ReadPaneOrigin(std::string_view line, PaneOrigin& origin);
