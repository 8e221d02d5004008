// Unit test of the terminal's status line: what it says in each state, and how it shortens to
// fit a width, a whole part at a time.
#include "platform/adapters/terminal/status.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusLine, SaysHowItDrawsAndHowToLeaveInEveryWidth) {
    const StatusState kitty{"kitty 2×", "", ""};
    const StatusState cropped{"sixel 1×", "top left 600×400 of 640×480", ""};
    const StatusState text{"text", "", ""};
    // Inside tmux with passthrough off: how to get pixels, given up before the rest.
    const StatusState hinted{"text", "", "for pixels: set -g allow-passthrough on"};
    const StatusState held{"kitty 2×", "", "", true};
    const struct {
        StatusState state;
        int columns;
        const char* line;
    } cases[] = {
        {kitty, 200, "globe: kitty 2× · Esc ends · Ctrl+C breaks"},
        {kitty, 42, "globe: kitty 2× · Esc ends · Ctrl+C breaks"},
        {kitty, 41, "kitty 2× · Esc ends · Ctrl+C breaks"},
        {kitty, 35, "kitty 2× · Esc ends · Ctrl+C breaks"},
        {kitty, 34, "kitty 2× · Esc ends"},
        {kitty, 19, "kitty 2× · Esc ends"},
        {kitty, 18, "Esc ends"},
        {kitty, 8, "Esc ends"},
        {kitty, 7, ""},
        {kitty, 0, ""},
        {cropped, 71, "globe: sixel 1×, top left 600×400 of 640×480 · Esc ends · Ctrl+C breaks"},
        {cropped, 64, "sixel 1×, top left 600×400 of 640×480 · Esc ends · Ctrl+C breaks"},
        {cropped, 63, "sixel 1×, cropped · Esc ends · Ctrl+C breaks"},
        {cropped, 43, "sixel 1×, cropped · Esc ends"},
        {cropped, 28, "sixel 1×, cropped · Esc ends"},
        {cropped, 27, "Esc ends"},
        {text, 31, "text · Esc ends · Ctrl+C breaks"},
        {text, 30, "text · Esc ends"},
        {hinted, 200,
         "globe: text · for pixels: set -g allow-passthrough on · Esc ends · Ctrl+C breaks"},
        {hinted, 73, "text · for pixels: set -g allow-passthrough on · Esc ends · Ctrl+C breaks"},
        {hinted, 72, "text · for pixels: set -g allow-passthrough on · Esc ends"},
        {hinted, 57, "text · for pixels: set -g allow-passthrough on · Esc ends"},
        {hinted, 56, "globe: text · Esc ends · Ctrl+C breaks"},
        {hinted, 30, "text · Esc ends"},
        {held, 49, "globe: held: press a key to go on · Ctrl+C breaks"},
        {held, 48, "held: press a key to go on · Ctrl+C breaks"},
        {held, 41, "held: press a key to go on"},
        {held, 26, "held: press a key to go on"},
        {held, 25, "held"},
        {held, 3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusLine(c.state, c.columns), c.line) << c.columns;
}

}  // namespace
