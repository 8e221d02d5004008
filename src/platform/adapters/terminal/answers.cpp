// Recognises ESC _ G ... ESC \, ESC P > | ... ESC \, CSI ? ... c, CSI 4 ; h ; w t,
// CSI ? 2 ; 0 ; w ; h S, CSI ? 2026 ; n $ y and CSI ? flags u among the bytes read.
#include "platform/adapters/terminal/answers.h"

#include <charconv>
#include <vector>

#include "platform/adapters/terminal/kitty.h"
#include "platform/adapters/terminal/sequences.h"

namespace {

std::vector<int> Numbers(std::string_view params) {
    std::vector<int> numbers;
    std::size_t pos = 0;
    while (pos <= params.size()) {
        const std::size_t end = std::min(params.find(';', pos), params.size());
        int n = 0;
        std::from_chars(params.data() + pos, params.data() + end, n);
        numbers.push_back(n);
        pos = end + 1;
    }
    return numbers;
}

}  // namespace

std::string TerminalIdentityQuestions() {
    return std::string(seq::kAskVersion) + seq::kAskSynchronized + seq::kAskKeyboard +
           seq::kAskAttributes;
}

bool IsMultiplexer(const TerminalAnswers& identity, bool tmuxInEnvironment) {
    const std::string_view v = identity.version;
    return tmuxInEnvironment || v.starts_with("tmux") || v.starts_with("screen");
}

bool IsTmux(const TerminalAnswers& identity, bool tmuxInEnvironment) {
    const std::string_view v = identity.version;
    return v.starts_with("tmux") || (tmuxInEnvironment && !v.starts_with("screen"));
}

bool IsKitty(const TerminalAnswers& identity) {
    return std::string_view(identity.version).starts_with("kitty");
}

std::string WayToPixels(const TerminalAnswers& answers) {
    if (answers.passthroughOff) return "for pixels: set -g allow-passthrough on";
    // kitty answered through tmux: its images are not sent through tmux, whatever tmux allows.
    if (answers.throughTmux && IsKitty(answers)) return "for pixels: run it outside tmux";
    if (!answers.sixel && std::string_view(answers.version).starts_with("XTerm("))
        return "for pixels: xterm -ti vt340";
    return "";
}

std::string TerminalQuestions(bool kitty, bool pixels, bool graphics) {
    std::string q;
    if (kitty) q += KittyQuery() + KittyEditTest();
    if (pixels) q += seq::kAskPixels;
    if (graphics) q += seq::kAskSixelMax;
    q += seq::kAskAttributes;
    return q;
}

void ReadAnswers(std::string_view bytes, std::string& pending, TerminalAnswers& answers) {
    pending.append(bytes);
    std::string_view s = pending;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '\033') {
            answers.rest += s[i++];
            continue;
        }
        if (i + 1 >= s.size()) break;  // the rest of it comes later
        if (s[i + 1] == 'P') {         // a device control string: XTVERSION's answer is ">|NAME"
            const std::size_t end = s.find(seq::kStringEnd, i + 2);
            if (end == std::string_view::npos) break;
            const std::string_view body = s.substr(i + 2, end - i - 2);
            if (body.starts_with(">|"))
                answers.version = std::string(body.substr(2));
            else
                answers.rest.append(s.substr(i, end + 2 - i));
            i = end + 2;
            continue;
        }
        if (s[i + 1] == '_') {  // an application program command: the kitty answer
            const std::size_t end = s.find(seq::kStringEnd, i + 2);
            if (end == std::string_view::npos) break;
            const std::string_view body = s.substr(i + 2, end - i - 2);
            const bool ok = body.size() > 0 && body[0] == 'G' && body.ends_with(";OK");
            if (ok &&
                body.find("i=" + std::to_string(seq::kKittyQueryId)) != std::string_view::npos)
                answers.kitty = true;
            if (ok && body.find("i=" + std::to_string(seq::kKittyTestId)) != std::string_view::npos)
                answers.kittyEdits = true;
            i = end + 2;
            continue;
        }
        if (s[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < s.size() && (static_cast<unsigned char>(s[end]) < 0x40 ||
                                      static_cast<unsigned char>(s[end]) > 0x7E))
                ++end;
            if (end >= s.size()) break;
            const std::string_view params = s.substr(i + 2, end - i - 2);
            const char final = s[end];
            if (final == 'c' && !params.empty() && params[0] == '?') {
                answers.attributes = true;
                const std::vector<int> list = Numbers(params.substr(1));
                for (std::size_t k = 1; k < list.size(); ++k)
                    if (list[k] == 4) answers.sixel = true;
                i = end + 1;
                continue;
            }
            if (final == 'S' && !params.empty() && params[0] == '?') {
                const std::vector<int> list = Numbers(params.substr(1));
                if (list.size() >= 2 && list[0] == 2) {
                    if (list.size() == 4 && list[1] == 0) {  // 0: success, then the size
                        answers.graphicsWidth = list[2];
                        answers.graphicsHeight = list[3];
                    }
                    i = end + 1;
                    continue;
                }
            }
            if (final == 'y' && params.size() > 1 && params[0] == '?' && params.back() == '$') {
                const std::vector<int> list = Numbers(params.substr(1, params.size() - 2));
                // 1 set, 2 reset: the mode is known; 0 unknown, 3 and 4 fixed.
                if (list.size() == 2 && list[0] == 2026) {
                    answers.synchronized = list[1] == 1 || list[1] == 2;
                    i = end + 1;
                    continue;
                }
            }
            if (final == 'u' && !params.empty() && params[0] == '?') {
                answers.keyboard = true;
                i = end + 1;
                continue;
            }
            if (final == 't') {
                const std::vector<int> list = Numbers(params);
                if (list.size() == 3 && list[0] == 4) {
                    answers.height = list[1];
                    answers.width = list[2];
                    i = end + 1;
                    continue;
                }
            }
            // Not an answer: a key, passed on as typed.
            answers.rest.append(s.substr(i, end + 1 - i));
            i = end + 1;
            continue;
        }
        answers.rest += s[i++];
    }
    pending.erase(0, i);
}
