// Unit tests of the terminal's input: the escape sequences of xterm, kitty, tmux and the Linux
// console as PC keys (a table), sequences split across reads, the lone Esc told from a sequence
// by its wait.
#include "platform/adapters/terminal/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the platform keeps, among the codes: the hold, the break and the suspend.
constexpr int kHold = -1, kBreak = -2, kSuspend = -3;

// Every code delivered, in order, as the demo's ReadKey would see them.
std::vector<int> Codes(const std::vector<TerminalKey>& keys) {
    std::vector<int> codes;
    for (const TerminalKey& k : keys) {
        switch (k.action) {
            case TerminalKey::Action::Hold: codes.push_back(kHold); continue;
            case TerminalKey::Action::Break: codes.push_back(kBreak); continue;
            case TerminalKey::Action::Suspend: codes.push_back(kSuspend); continue;
            case TerminalKey::Action::Key: break;
        }
        for (int i = 0; i < k.key.count; ++i) codes.push_back(k.key.codes[i]);
    }
    return codes;
}

std::vector<int> Decode(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<TerminalKey> keys;
    decoder.Feed(bytes, 0.0, keys);
    decoder.Expire(1.0, keys);
    return Codes(keys);
}

TEST(TerminalKeys, SequencesBecomeThePcCodesTheWindowGives) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> codes;
    } const cases[] = {
        {"text", "aZ ~", {'a', 'Z', ' ', '~'}},
        {"UTF-8 in code page 437", "\xC3\xA9\xE2\x96\x91", {130, 176}},
        {"a character code page 437 lacks", "\xE2\x82\xAC", {}},
        {"Enter, Tab, Backspace", "\r\t\x7F\x08", {13, 9, 8, 8}},
        {"Ctrl+letters", "\x01\x11\x13\x1A", {1, 17, 19, 26}},
        {"Ctrl+]", "\x1D", {29}},
        {"Esc alone", "\x1B", {27}},
        {"F1-F4 (SS3)", "\x1BOP\x1BOQ\x1BOR\x1BOS", {0, 59, 0, 60, 0, 61, 0, 62}},
        {"F5-F12",
         "\x1B[15~\x1B[17~\x1B[21~\x1B[23~\x1B[24~",
         {0, 63, 0, 64, 0, 68, 0, 133, 0, 134}},
        {"Shift+F1, Ctrl+F5, Alt+F12", "\x1B[1;2P\x1B[15;5~\x1B[24;3~", {0, 84, 0, 98, 0, 140}},
        {"Ctrl+Alt+F1: Alt wins", "\x1B[1;7P", {0, 104}},
        {"Linux console F1 and F5", "\x1B[[A\x1B[[E", {0, 59, 0, 63}},
        {"rxvt F1", "\x1B[11~", {0, 59}},
        {"cursor keys", "\x1B[A\x1B[B\x1B[C\x1B[D", {0, 72, 0, 80, 0, 77, 0, 75}},
        {"cursor keys, application mode", "\x1BOA\x1BOH\x1BOF", {0, 72, 0, 71, 0, 79}},
        {"Ctrl+cursor", "\x1B[1;5A\x1B[1;5D\x1B[1;5H", {0, 141, 0, 115, 0, 119}},
        {"Shift+cursor is the plain key", "\x1B[1;2C", {0, 77}},
        {"editing block",
         "\x1B[2~\x1B[3~\x1B[5~\x1B[6~\x1B[1~\x1B[4~",
         {0, 82, 0, 83, 0, 73, 0, 81, 0, 71, 0, 79}},
        {"Ctrl+Delete, Ctrl+PgUp", "\x1B[3;5~\x1B[5;5~", {0, 147, 0, 132}},
        {"Shift+Tab", "\x1B[Z", {0, 15}},
        {"keypad Enter", "\x1BOM", {13}},
        {"Alt+letter and digit",
         "\x1Bq\x1BM\x1B"
         "1",
         {0, 16, 0, 50, 0, 120}},
        {"Ctrl+Alt+letter: Alt wins", "\x1B\x01", {0, 30}},
        {"Alt+Enter, Alt+Backspace keep their own codes", "\x1B\r\x1B\x7F", {13, 8}},
        {"Alt with a key that has no Alt code", "\x1B!", {}},
        // Alt+Esc is Esc before the Esc, as in the window: 0 and Esc's scan code.
        {"Alt+Esc", "\x1B\x1B", {0, 1}},
        {"Esc, then Up", "\x1B\x1B[A", {27, 0, 72}},
        {"mouse, focus and unknown sequences type nothing", "\x1B[I\x1B[O\x1B[?1;2c\x1B[200~", {}},
        {"a late kitty answer is not a key", "\x1B_Gi=31;OK\x1B\\x", {'x'}},
        // kitty's keyboard protocol, asked for where the terminal knows it.
        {"kitty: Esc, Alt+Esc, Alt+x, Ctrl+a, Ctrl+Shift+a",
         "\x1B[27u\x1B[27;3u\x1B[120;3u\x1B[97;5u\x1B[97;6u",
         {27, 0, 1, 0, 45, 1, 1}},
        {"kitty: Shift+Tab, Enter, Ctrl+Enter, Alt+Enter, Ctrl+Backspace",
         "\x1B[9;2u\r\x1B[13;5u\x1B[13;3u\x1B[127;5u",
         {0, 15, 13, 10, 13, 127}},
        {"kitty: Num Lock's bit is no modifier", "\x1B[99;133u\x1B[57414;129u", {kBreak, 13}},
        {"kitty: the keypad",
         "\x1B[57400u\x1B[57411u\x1B[57419u\x1B[57426;5u",
         {'1', '*', 0, 72, 0, 147}},
        {"kitty: Pause holds; Ctrl+Pause and Ctrl+Scroll Lock break",
         "\x1B[57362u\x1B[57362;5u\x1B[57359;5u\x1B[57359u",
         {kHold, kBreak, kBreak}},
        {"kitty: Ctrl+C and Ctrl+\\ break, Ctrl+Z suspends, Ctrl+S is a key",
         "\x1B[99;5u\x1B[92;5u\x1B[122;5u\x1B[115;5u",
         {kBreak, kBreak, kSuspend, 19}},
        {"kitty: keys the PC lacks type nothing", "\x1B[57376u\x1B[57441u\x1B[233;3u", {}},
        {"kitty: a late answer to its question is no key", "\x1B[?1ua", {'a'}},
        {"Esc, then text after the wait",
         "\x1B"
         "\xC3\xA9",
         {27, 130}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
}

TEST(TerminalKeys, ASequenceSplitAcrossReadsIsOneKey) {
    const std::string all = "\x1B[15;5~\x1BOPx\xC3\xA9";
    for (std::size_t cut = 1; cut < all.size(); ++cut) {
        KeyDecoder decoder;
        std::vector<TerminalKey> keys;
        decoder.Feed(all.substr(0, cut), 0.0, keys);
        decoder.Feed(all.substr(cut), 0.01, keys);  // well inside the wait
        EXPECT_EQ(Codes(keys), (std::vector<int>{0, 98, 0, 59, 'x', 130})) << "cut at " << cut;
        EXPECT_FALSE(decoder.Waiting());
    }
}

TEST(TerminalKeys, AnEscWaitsForTheRestOfASequenceThenCountsAlone) {
    KeyDecoder decoder;
    std::vector<TerminalKey> keys;
    decoder.Feed("\x1B", 10.0, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.Waiting());
    EXPECT_DOUBLE_EQ(decoder.Deadline(), 10.0 + kEscWait);
    decoder.Expire(10.0 + kEscWait / 2, keys);
    EXPECT_TRUE(keys.empty()) << "still inside the wait";
    decoder.Expire(10.0 + kEscWait, keys);
    EXPECT_EQ(Codes(keys), std::vector<int>{27});
    EXPECT_FALSE(decoder.Waiting());

    // A sequence cut off by the wait is Alt with its second byte; what follows stands alone.
    keys.clear();
    decoder.Feed("\x1B[", 20.0, keys);
    decoder.Expire(21.0, keys);
    decoder.Feed("A", 21.0, keys);
    EXPECT_EQ(Codes(keys), (std::vector<int>{0, 26, 'A'}));
}

// A terminal's answer that comes after the start's questions gave up on it (a slow terminal, a
// hostile one) is no key, ended or not: bytes read at given times, Expire called at the last
// time, and the codes delivered.
TEST(TerminalKeys, ALateAnswerIsNoKeyEndedOrNot) {
    const std::string never(2000, 'x');  // an answer with no end
    struct Read {
        double at;
        std::string bytes;
    };
    const struct {
        const char* what;
        std::vector<Read> reads;
        double expireAt;
        std::vector<int> codes;
    } cases[] = {
        {"XTVERSION ended by ST, then a key", {{0, "\x1BP>|kitty(0.26.5)\x1B\\a"}}, 1, {'a'}},
        {"kitty's answer, an APC", {{0, "\x1B_Gi=31;OK\x1B\\"}}, 1, {}},
        {"split across reads, its ST too",
         {{0, "\x1BP>|xterm(379)\x1B"}, {0.3, "\\b"}},
         0.3,
         {'b'}},
        {"Alt+P is a key when nothing follows (Alt+_ none, as in the window)",
         {{0, "\x1BP"}, {1, "\x1B_"}},
         2,
         {0, 25}},
        {"never ended: still waited for inside its wait", {{0, "\x1BP>|" + never}}, 0.9, {}},
        {"never ended: dropped whole after it", {{0, "\x1BP>|" + never}}, 1.0, {}},
        {"never ended, then Esc: the Esc is the key",
         {{0, "\x1BP>|" + never}, {5, "\x1B"}},
         5.1,
         {27}},
        {"Esc typed during it ends it, and is the key",
         {{0, "\x1BP>|xx"}, {0.2, "\x1B"}},
         1.0,
         {27}},
        {"what follows a dropped one is dropped with it",
         {{0, "\x1B_G" + never}, {0.6, never}, {1.2, never}, {1.5, never + "\x1B"}},
         2.0,
         {27}},
        {"a pause after it and keys are keys again",
         {{0, "\x1BP>|" + never}, {0.5, never}, {3.0, "a"}},
         3.0,
         {'a'}},
        {"too long to be an answer: dropped at once",
         {{0, "\x1BP" + std::string(5000, 'y')}, {0.1, "\x1B"}},
         0.2,
         {27}},
    };
    for (const auto& c : cases) {
        KeyDecoder decoder;
        std::vector<TerminalKey> keys;
        for (const Read& r : c.reads) {
            decoder.Expire(r.at, keys);
            decoder.Feed(r.bytes, r.at, keys);
        }
        decoder.Expire(c.expireAt, keys);
        EXPECT_EQ(Codes(keys), c.codes) << c.what;
    }
}
}  // namespace
