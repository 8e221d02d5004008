// The status line's text at a width: its parts dropped or shortened whole, from the least
// needed, until it fits (status.h).
#include "platform/adapters/terminal/status.h"

#include <vector>

namespace {

// Characters, not bytes: "×" and "·" are two bytes of UTF-8 and one column.
int Columns(const std::string& text) {
    int count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::string StatusLine(const StatusState& s, int columns) {
    const std::string crop = s.crop.empty() ? "" : ", " + s.crop;
    const std::string cropped = s.crop.empty() ? "" : ", cropped";
    std::vector<std::string> forms;
    if (s.held) {
        forms = {"globe: held: press a key to go on · Ctrl+C breaks",
                 "held: press a key to go on · Ctrl+C breaks", "held: press a key to go on",
                 "held"};
    } else {
        if (!s.hint.empty()) {
            const std::string hint = " · " + s.hint;
            forms = {"globe: " + s.how + crop + hint + " · Esc ends · Ctrl+C breaks",
                     s.how + crop + hint + " · Esc ends · Ctrl+C breaks",
                     s.how + crop + hint + " · Esc ends"};
        }
        forms.insert(forms.end(), {
                                      "globe: " + s.how + crop + " · Esc ends · Ctrl+C breaks",
                                      s.how + crop + " · Esc ends · Ctrl+C breaks",
                                      s.how + cropped + " · Esc ends · Ctrl+C breaks",
                                      s.how + cropped + " · Esc ends",
                                      "Esc ends",
                                  });
    }
    for (const std::string& form : forms)
        if (Columns(form) <= columns) return form;
    return "";
}
