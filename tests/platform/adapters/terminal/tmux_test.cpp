// Passthrough wrapping and the pane's place, as tmux 3.3 writes and reads them.
#include "platform/adapters/terminal/tmux.h"

#include <gtest/gtest.h>

namespace {

TEST(TmuxPassthrough, DoublesEveryEscapeInside) {
    EXPECT_EQ(TmuxPassthrough(""), "\033Ptmux;\033\\");
    EXPECT_EQ(TmuxPassthrough("\033[c"), "\033Ptmux;\033\033[c\033\\");
    // A sixel image: its own DCS and string terminator both doubled, so tmux ends at the last.
    EXPECT_EQ(TmuxPassthrough("\0337\033Pq#1~\033\\\0338"),
              "\033Ptmux;\033\0337\033\033Pq#1~\033\033\\\033\0338\033\\");
}

TEST(TmuxPaneOrigin, ReadsThePanesPlaceAndTheStatusLineAboveIt) {
    const struct {
        const char* line;
        bool ok;
        int row, col;
    } cases[] = {
        {"0 0 on bottom", true, 0, 0},
        {"0 61 on bottom\n", true, 0, 61},
        {"5 0 on top", true, 6, 0},  // one status line above the window
        {"5 0 3 top", true, 8, 0},   // three of them
        {"5 0 off top", true, 5, 0},
        {"12 40 2 bottom", true, 12, 40},
        {"", false, 0, 0},
        {"12 40", false, 0, 0},
        {"x 40 on top", false, 0, 0},
        {"-1 40 on top", false, 0, 0},
        {"1 2 maybe top", false, 0, 0},
    };
    for (const auto& c : cases) {
        PaneOrigin origin{-7, -7};
        EXPECT_EQ(ReadPaneOrigin(c.line, origin), c.ok) << c.line;
        if (!c.ok) continue;
        EXPECT_EQ(origin.row, c.row) << c.line;
        EXPECT_EQ(origin.col, c.col) << c.line;
    }
}

}  // namespace
