// Unit tests of the answers to the start-up questions, picked out of what was typed meanwhile.
#include "platform/adapters/terminal/answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/adapters/terminal/kitty.h"

namespace {

// Runs sample terminal replies through ReadAnswers and compares the TerminalAnswers it fills, then
// checks the functions that judge those answers and build the questions. Replies and typed keys
// arrive in one byte stream: recognised replies set fields, and the other bytes must come out in
// `rest`. `pending` carries an unfinished sequence from one ReadAnswers call to the next, so one
// string has to accompany one TerminalAnswers through a whole exchange. Each case therefore starts
// with a fresh pair.
TEST(TerminalAnswers, KittySixelAndThePixelSizeArePickedOutOfTheKeys) {
    struct Case {
        const char* name;
        // Each element is one ReadAnswers call, so a case chooses where the bytes are cut. An
        // empty list makes no call and checks the defaults: false, zero and empty.
        std::vector<std::string> reads;
        // `attributes` records that the device attributes reply (ESC [ ? ... c) came at all;
        // `sixel` needs a 4 in its list, so 62;4 sets it and 1;2 does not.
        bool kitty, sixel, attributes;
        // The size reply gives height before width: 4;446;604 must become width 604 and height
        // 446. The sixel limit reply (?2;0;1000;1000S) must leave both at 0.
        int width, height;
        std::string rest;
    } const cases[] = {
        {"kitty", {"\x1B_Gi=31;OK\x1B\\\x1B[?62;c"}, true, false, true, 0, 0, ""},
        {"kitty refusing the image",
         {"\x1B_Gi=31;ENOTSUPPORTED:x\x1B\\\x1B[?62;c"},
         false,
         false,
         true,
         0,
         0,
         ""},
        {"xterm as a VT340",
         {"\x1B[4;446;604t", "\x1B[?63;1;2;4;6;9;15;22c"},
         false,
         true,
         true,
         604,
         446,
         ""},
        {"tmux", {"\x1B[?1;2c"}, false, false, true, 0, 0, ""},
        {"split answers and typed keys",
         {"a\x1B_Gi=3", "1;OK\x1B", "\\\x1B[A\x1B[?6", "2;4c"},
         true,
         true,
         true,
         0,
         0,
         "a\x1B[A"},
        {"silence", {}, false, false, false, 0, 0, ""},
        {"xterm's largest sixel image",
         {"\x1B[?2;0;1000;1000S\x1B[?63;4c"},
         false,
         true,
         true,
         0,
         0,
         ""},
        {"a terminal that cannot say it", {"\x1B[?2;3;0S\x1B[?62;4c"}, false, true, true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        TerminalAnswers a;
        std::string pending;
        // Passing the same `pending` each time is what joins the split case: its first read stops
        // inside i=31, and the second stops between the ESC and the backslash that end the reply.
        for (const std::string& read : c.reads) ReadAnswers(read, pending, a);
        EXPECT_EQ((std::tuple{a.kitty, a.sixel, a.attributes, a.width, a.height, a.rest}),
                  (std::tuple{c.kitty, c.sixel, c.attributes, c.width, c.height, c.rest}))
            << c.name;
        // All the inputs end on a complete sequence, so bytes left here would be a reply neither
        // recognised nor handed back as keys.
        EXPECT_EQ(pending, "") << c.name;
    }
    // The three flags add, in turn, the kitty questions, the text area's size in pixels and the
    // largest sixel image. The device attributes request closes the string whatever the flags are.
    EXPECT_EQ(TerminalQuestions(false, true, false), "\x1B[14t\x1B[c");
    EXPECT_EQ(TerminalQuestions(true, false, false), KittyQuery() + KittyEditTest() + "\x1B[c");
    EXPECT_EQ(TerminalQuestions(false, false, true), "\x1B[?2;1;0S\x1B[c");
    TerminalAnswers limit;
    std::string pending;
    // Status 0 after the 2 means success, and the size follows with width first, the reverse of
    // the text area reply. Unequal numbers make a swap fail.
    ReadAnswers("\x1B[?2;0;2000;1500S", pending, limit);
    EXPECT_EQ((std::pair{limit.graphicsWidth, limit.graphicsHeight}), (std::pair{2000, 1500}));
}

// The kitty query answered is not enough: the test image's edit must be answered OK too, as
// kitty does; Konsole answers the query and then only the device attributes.
TEST(TerminalAnswers, KittyIsTakenOnlyWhereAnEditIsAnswered) {
    const struct {
        const char* name;
        std::string bytes;
        // `kitty` follows the reply for image 31 and `edits` the one for image 32. An error for 32
        // must clear only `edits`.
        bool kitty, edits;
    } cases[] = {
        {"kitty 0.26", "\x1B_Gi=31;OK\x1B\\\x1B_Gi=32,r=1;OK\x1B\\\x1B[?62;c", true, true},
        {"Konsole 22.12", "\x1B_Gi=31;OK\x1B\\\x1B[?62;1;4c", true, false},
        {"an edit refused", "\x1B_Gi=31;OK\x1B\\\x1B_Gi=32;ENOENT:x\x1B\\\x1B[?62;c", true, false},
    };
    for (const auto& c : cases) {
        TerminalAnswers a;
        std::string pending;
        ReadAnswers(c.bytes, pending, a);
        EXPECT_EQ((std::pair{a.kitty, a.kittyEdits}), (std::pair{c.kitty, c.edits})) << c.name;
        EXPECT_EQ(a.rest, "") << c.name;
    }
}

// Braille where pixels are one flag or setting away says which.
TEST(TerminalAnswers, TheWayToPixelsWhereOneFlagGivesThem) {
    TerminalAnswers xterm, vt340, tmuxOff, vte, kittyOutside;
    xterm.version = vt340.version = "XTerm(379)";
    vt340.sixel = true;
    tmuxOff.version = "tmux 3.3a";
    tmuxOff.passthroughOff = true;
    vte.version = "VTE(7006)";
    EXPECT_EQ(WayToPixels(xterm), "for pixels: xterm -ti vt340");
    EXPECT_EQ(WayToPixels(vt340), "");
    EXPECT_EQ(WayToPixels(tmuxOff), "for pixels: set -g allow-passthrough on");
    EXPECT_EQ(WayToPixels(vte), "");
    kittyOutside.version = "kitty(0.26.5)";
    kittyOutside.throughTmux = true;
    EXPECT_EQ(WayToPixels(kittyOutside), "for pixels: run it outside tmux");
}

// Who the terminal is, whether it shows frames whole and reports keys by kitty's protocol, from
// the first questions' answers; a key typed meanwhile (Alt+P is ESC P) stays a key.
TEST(TerminalAnswers, TheTerminalsNameSynchronizedOutputAndKeyboard) {
    const struct {
        const char* name;
        std::string bytes;
        std::string version;
        bool synchronized, multiplexer, kitty, keyboard;
        std::string rest;
    } cases[] = {
        {"kitty", "\x1BP>|kitty(0.26.5)\x1B\\\x1B[?2026;2$y\x1B[?0u\x1B[?62;c", "kitty(0.26.5)",
         true, false, true, true, ""},
        {"tmux", "\x1BP>|tmux 3.3a\x1B\\\x1B[?2026;0$y\x1B[?1;2c", "tmux 3.3a", false, true, false,
         false, ""},
        {"screen", "\x1BP>|screen\x1B\\\x1B[?1;2c", "screen", false, true, false, false, ""},
        {"xterm, set", "\x1BP>|XTerm(379)\x1B\\\x1B[?2026;1$y\x1B[?63;4c", "XTerm(379)", true,
         false, false, false, ""},
        {"no name, a key", "a\x1B[?2026;4$y\x1B[?1;2c", "", false, false, false, false, "a"},
        {"foot, a key typed in kitty's protocol", "\x1B[?1u\x1B[97;5u\x1B[?62;4c", "", false, false,
         false, true, "\x1B[97;5u"},
    };
    for (const auto& c : cases) {
        TerminalAnswers answers;
        std::string pending;
        ReadAnswers(c.bytes, pending, answers);
        EXPECT_TRUE(answers.attributes) << c.name;
        EXPECT_EQ(answers.version, c.version) << c.name;
        EXPECT_EQ(answers.synchronized, c.synchronized) << c.name;
        EXPECT_EQ(IsMultiplexer(answers, false), c.multiplexer) << c.name;
        EXPECT_EQ(IsKitty(answers), c.kitty) << c.name;
        EXPECT_EQ(answers.keyboard, c.keyboard) << c.name;
        EXPECT_EQ(answers.rest, c.rest) << c.name;
    }
    EXPECT_TRUE(IsMultiplexer(TerminalAnswers{}, true)) << "TMUX in the environment";
    EXPECT_EQ(TerminalIdentityQuestions().substr(0, 5), "\x1B[>0q");
    EXPECT_EQ(TerminalQuestions(false, false, false), "\x1B[c") << "nothing but the attributes";
}

}  // namespace
