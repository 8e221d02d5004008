// The terminal adapter's decisions; see choice.h.
#include "platform/adapters/terminal/choice.h"

#include <string_view>

bool AskOutsideTmux(const TerminalAnswers& identity, bool tmuxInEnvironment, bool graphics) {
    return graphics && IsTmux(identity, tmuxInEnvironment);
}

TerminalAnswers OutsideAnswers(TerminalAnswers outside, const TerminalAnswers& inside) {
    outside.throughTmux = true;
    outside.kitty = false;
    outside.synchronized = false;
    outside.keyboard = inside.keyboard;  // keys come from tmux, whoever is outside
    outside.rest = inside.rest + outside.rest;
    return outside;
}

std::string QuestionsAfter(const TerminalAnswers& identity, bool tmuxInEnvironment, bool kitty,
                           bool pixels, bool graphics) {
    return TerminalQuestions(kitty && !IsMultiplexer(identity, tmuxInEnvironment), pixels,
                             graphics && !IsKitty(identity));
}

TerminalWay ChooseWay(TerminalAsked asked, const TerminalAnswers& answers, bool paneOriginKnown) {
    const bool automatic = asked == TerminalAsked::Auto;
    if (asked == TerminalAsked::Kitty || (automatic && answers.kitty && answers.kittyEdits))
        return TerminalWay::Kitty;
    const bool sixel = asked == TerminalAsked::Sixel || (automatic && answers.sixel);
    if (sixel && (!answers.throughTmux || paneOriginKnown)) return TerminalWay::Sixel;
    return TerminalWay::Text;
}

ColourDepth ColourDepthOf(const char* colorterm) {
    const std::string_view ct = colorterm != nullptr ? colorterm : "";
    return ct == "truecolor" || ct == "24bit" ? ColourDepth::Rgb24 : ColourDepth::Ansi16;
}

std::string DescribeAnswers(const TerminalAnswers& answers) {
    if (answers.kitty && answers.kittyEdits) return "can start: kitty graphics, this terminal says";
    if (answers.kitty && answers.sixel)
        return "can start: sixel (the terminal answers the kitty query but not an image's edit)";
    if (answers.throughTmux && answers.sixel)
        return "can start: sixel through tmux, the terminal outside says";
    if (answers.sixel) return "can start: sixel, this terminal says";
    if (answers.passthroughOff)
        return "can start: text (braille); tmux passes nothing on (set -g allow-passthrough on)";
    if (answers.kitty)
        return "can start: text (braille); the terminal answers the kitty query but not an "
               "image's edit";
    if (answers.throughTmux && IsKitty(answers))
        return "can start: text (braille); kitty is outside tmux, and its images are not sent "
               "through tmux (run it outside tmux for pixels)";
    const std::string way = WayToPixels(answers);
    if (!way.empty()) return "can start: text (braille); " + way;
    return "can start: text (braille); this terminal shows no pixels that it says";
}
