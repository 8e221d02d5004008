// Unit tests of the terminal adapter's decisions: what it asks after a terminal's identity, the
// way it draws by the answers and the setting, and --video list's line.
#include "platform/adapters/terminal/choice.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/adapters/terminal/kitty.h"

namespace {

// Checks the decisions made from a TerminalAnswers, with `Said` building the answers by hand so
// that no terminal or byte parsing is involved. The tests follow the course of a start: the
// identity selects further questions, tmux may lead to asking the terminal outside it, and the
// combined answers with the user's setting select kitty, sixel or text. DescribeAnswers puts the
// same answers into words. The functions are called with values alone, so a case can be added
// without regard to the others.
TerminalAnswers Said(const std::string& version, bool kitty, bool edits, bool sixel,
                     bool throughTmux = false) {
    TerminalAnswers a;
    a.version = version;
    a.kitty = kitty;
    a.kittyEdits = edits;
    a.sixel = sixel;
    a.attributes = true;
    a.throughTmux = throughTmux;
    return a;
}

// The kitty query not inside a multiplexer (it would be a pane's title), the sixel size not of
// kitty (a parse error in its log).
TEST(TerminalChoice, OnlyTheQuestionsWorthAskingFollowTheIdentity) {
    const std::string kittyQuery = KittyQuery(), sixelSize = "\033[?2;1;0S", pixels = "\033[14t";
    struct Case {
        TerminalAnswers identity;
        // Stands for the TMUX variable, which matters when the terminal gave no name: the empty
        // version with true must be treated as tmux.
        bool tmuxEnvironment;
        bool asksKitty, asksSixelSize;
    } const cases[] = {
        {Said("XTerm(379)", false, false, false), false, true, true},
        {Said("kitty(0.26.5)", false, false, false), false, true, false},
        {Said("tmux 3.3a", false, false, false), false, false, true},
        {Said("", false, false, false), true, false, true},  // tmux said so by TMUX alone
        {Said("screen", false, false, false), false, false, true},
    };
    for (const Case& c : cases) {
        // The last three arguments want the kitty query and the sixel size but not the pixel size.
        // The identity can only remove wanted questions, so the pixel request must be absent in
        // every case.
        const std::string q = QuestionsAfter(c.identity, c.tmuxEnvironment, true, false, true);
        EXPECT_EQ(q.find(kittyQuery) != std::string::npos, c.asksKitty) << c.identity.version;
        EXPECT_EQ(q.find(sixelSize) != std::string::npos, c.asksSixelSize) << c.identity.version;
        EXPECT_EQ(q.find(pixels), std::string::npos);
        EXPECT_TRUE(q.ends_with("\033[c")) << "the device attributes last";
    }
    // For tmux the last argument decides. Screen is refused even with both flags true, so its name
    // outweighs a TMUX variable.
    EXPECT_TRUE(AskOutsideTmux(Said("tmux 3.3a", false, false, false), false, true));
    EXPECT_FALSE(AskOutsideTmux(Said("tmux 3.3a", false, false, false), false, false));
    EXPECT_FALSE(AskOutsideTmux(Said("screen", false, false, false), true, true));
}

TEST(TerminalChoice, TheWayFollowsTheAnswersAndTheSetting) {
    using A = TerminalAsked;
    using W = TerminalWay;
    // Under Auto, kitty needs both the query and the edit answered; otherwise sixel is taken if
    // reported, and text is the fallback. A way asked for by name wins over the answers: Kitty is
    // returned though neither kitty flag is set, and Sixel though `sixel` is false.
    struct Case {
        const char* name;
        A asked;
        TerminalAnswers answers;
        // Matters only for sixel through tmux: the same answers give Sixel when the pane's place
        // is known and Text when it is not. Direct terminals pass false and still get pixels.
        bool originKnown;
        W way;
    } const cases[] = {
        {"kitty", A::Auto, Said("kitty", true, true, false), false, W::Kitty},
        {"konsole: the query answered, not the edit", A::Auto, Said("", true, false, true), false,
         W::Sixel},
        {"the query alone, no sixel", A::Auto, Said("", true, false, false), false, W::Text},
        {"xterm -ti vt340", A::Auto, Said("XTerm", false, false, true), false, W::Sixel},
        {"sixel through tmux", A::Auto, Said("", false, false, true, true), true, W::Sixel},
        {"through tmux, the pane's place unknown", A::Auto, Said("", false, false, true, true),
         false, W::Text},
        {"no pixels", A::Auto, Said("", false, false, false), false, W::Text},
        {"text asked for", A::Text, Said("kitty", true, true, true), false, W::Text},
        {"kitty asked for", A::Kitty, Said("", false, false, true), false, W::Kitty},
        {"sixel asked for", A::Sixel, Said("kitty", true, true, false), false, W::Sixel},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseWay(c.asked, c.answers, c.originKnown), c.way) << c.name;
}

TEST(TerminalChoice, OutsideTmuxTheAnswersDrawSixelWithoutSynchronizedFrames) {
    TerminalAnswers inside = Said("tmux 3.3a", false, false, false);
    inside.rest = "a";
    TerminalAnswers outside = Said("kitty", true, true, true);
    outside.synchronized = true;
    outside.keyboard = true;
    outside.rest = "b";
    const TerminalAnswers taken = OutsideAnswers(outside, inside);
    EXPECT_TRUE(taken.throughTmux && taken.sixel);
    EXPECT_FALSE(taken.kitty || taken.synchronized);
    EXPECT_FALSE(taken.keyboard) << "the keys come from tmux";
    EXPECT_EQ(taken.rest, "ab") << "keys typed meanwhile, in order";
}

TEST(TerminalChoice, VideoListSaysTheWayAndWhyText) {
    TerminalAnswers passthroughOff = Said("tmux 3.3a", false, false, false);
    passthroughOff.passthroughOff = true;
    struct Case {
        TerminalAnswers answers;
        const char* line;
    } const cases[] = {
        {Said("kitty", true, true, false), "can start: kitty graphics, this terminal says"},
        {Said("", true, false, true),
         "can start: sixel (the terminal answers the kitty query but not an image's edit)"},
        {Said("", false, false, true, true),
         "can start: sixel through tmux, the terminal outside says"},
        {passthroughOff,
         "can start: text (braille); tmux passes nothing on (set -g allow-passthrough on)"},
        {Said("XTerm(379)", false, false, false),
         "can start: text (braille); for pixels: xterm -ti vt340"},
        // kitty outside tmux answers through passthrough, but its images do not go through.
        {Said("kitty(0.26.5)", false, false, false, true),
         "can start: text (braille); kitty is outside tmux, and its images are not sent through "
         "tmux (run it outside tmux for pixels)"},
    };
    for (const Case& c : cases) EXPECT_EQ(DescribeAnswers(c.answers), c.line);
    EXPECT_EQ(ColourDepthOf("truecolor"), ColourDepth::Rgb24);
    EXPECT_EQ(ColourDepthOf("24bit"), ColourDepth::Rgb24);
    EXPECT_EQ(ColourDepthOf(nullptr), ColourDepth::Ansi16);
    EXPECT_EQ(ColourDepthOf("yes"), ColourDepth::Ansi16);
}

}  // namespace
