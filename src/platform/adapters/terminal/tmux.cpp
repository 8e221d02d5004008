// What goes through tmux to the terminal outside (passthrough, every ESC doubled) and where
// tmux says the pane is.
#include "platform/adapters/terminal/tmux.h"

#include <charconv>
#include <sstream>

#include "platform/adapters/terminal/sequences.h"

std::string TmuxPassthrough(std::string_view bytes) {
    std::string out = seq::kTmuxPassthrough;
    out.reserve(bytes.size() + bytes.size() / 8 + 16);
    for (char c : bytes) {
        if (c == '\033') out += '\033';
        out += c;
    }
    return out + seq::kStringEnd;
}

bool ReadPaneOrigin(std::string_view line, PaneOrigin& origin) {
    std::istringstream in{std::string(line)};
    std::string top, left, status, position;
    if (!(in >> top >> left >> status >> position)) return false;
    auto number = [](const std::string& text, int& n) {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        return ec == std::errc() && end == text.data() + text.size() && n >= 0;
    };
    int row = 0, col = 0;
    if (!number(top, row) || !number(left, col)) return false;
    // "off", "on" (one line) or the number of lines, 2 to 5.
    int lines = 0;
    if (status == "on")
        lines = 1;
    else if (status != "off" && !number(status, lines))
        return false;
    if (position == "top") row += lines;
    origin = PaneOrigin{row, col};
    return true;
}
