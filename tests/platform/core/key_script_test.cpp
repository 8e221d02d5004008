// Unit tests of the key script: key names to PC codes as a table, entry ordering, and the
// messages for malformed scripts.
#include "platform/core/key_script.h"

#include <gtest/gtest.h>

namespace {

// Flattens a key into one comparable list. A break becomes the single value -1, which no ordinary
// key in these tables yields; otherwise the first `count` entries of `codes` are copied and
// whatever lies beyond them is ignored.
std::vector<int> Codes(const ScriptKey& k) {
    if (k.isBreak) return {-1};
    return std::vector<int>(k.codes, k.codes + k.count);
}

// A lone number is a character, while a 0 followed by a second number is an extended key with its
// scan code. "#0" therefore expects {0} and "alt+esc" expects {0, 1}: the length of the list tells
// a plain character 0 from the start of an extended key.
TEST(KeyNames, MapToCharactersAndScanCodes) {
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"a", {'a'}},
        {"Z", {'Z'}},
        {"é", {0x82}},
        {"#0", {0}},
        {"#255", {255}},
        {"#27", {27}},
        {",", {','}},
        {":", {':'}},
        {"esc", {27}},
        {"ESC", {27}},
        {"alt+esc", {0, 1}},
        {"enter", {13}},
        {"tab", {9}},
        {"backspace", {8}},
        {"space", {32}},
        {"ctrl+a", {1}},
        {"ctrl+C", {3}},
        {"ctrl+z", {26}},
        {"ctrl+[", {27}},
        {"f1", {0, 59}},
        {"f10", {0, 68}},
        {"f11", {0, 133}},
        {"f12", {0, 134}},
        {"shift+f1", {0, 84}},
        {"shift+f12", {0, 136}},
        {"ctrl+f1", {0, 94}},
        {"ctrl+f11", {0, 137}},
        {"alt+f1", {0, 104}},
        {"alt+f10", {0, 113}},
        {"alt+f12", {0, 140}},
        {"up", {0, 72}},
        {"down", {0, 80}},
        {"left", {0, 75}},
        {"right", {0, 77}},
        {"home", {0, 71}},
        {"end", {0, 79}},
        {"pgup", {0, 73}},
        {"pgdn", {0, 81}},
        {"ins", {0, 82}},
        {"del", {0, 83}},
        {"ctrl+left", {0, 115}},
        {"ctrl+up", {0, 141}},
        {"ctrl+pgup", {0, 132}},
        {"ctrl+del", {0, 147}},
        {"alt+a", {0, 30}},
        {"alt+q", {0, 16}},
        {"alt+m", {0, 50}},
        {"alt+1", {0, 120}},
        {"alt+0", {0, 129}},
        {"alt+-", {0, 130}},
        {"alt+=", {0, 131}},
        {"alt+]", {0, 27}},
        {"alt+/", {0, 53}},
        {"break", {-1}},
        // The PC's control keys: Ctrl+Enter is line feed, Ctrl+Backspace DEL, Ctrl+6 and Ctrl+-
        // 30 and 31, Ctrl+2 character 0 as an extended key (scan code 3).
        {"ctrl+enter", {10}},
        {"ctrl+backspace", {127}},
        {"ctrl+6", {30}},
        {"ctrl+-", {31}},
        {"ctrl+2", {0, 3}},
        {"alt+enter", {0, 28}},
        {"alt+backspace", {0, 14}},
    };
    for (const auto& [name, codes] : cases) {
        auto key = ParseKeyName(name);
        // Stops the test here on a refused name, because the next line dereferences the optional.
        ASSERT_TRUE(key.has_value()) << name;
        EXPECT_EQ(Codes(*key), codes) << name;
    }
}

// Many of these names sit just past an accepted one: f0 and f13 lie either side of f1 to f12, f01
// has a leading zero, #256 is one above the largest code, and é is a key on its own but not with
// alt.
TEST(KeyNames, UnknownOnesAreRefused) {
    for (const char* name : {"", "f0", "f13", "f01", "ab", "#256", "#-1", "#x", "alt+f13",
                             "shift+a", "ctrl+1", "alt+é", "ctrl+", "☺", "shift+enter"}) {
        EXPECT_FALSE(ParseKeyName(name).has_value()) << name;
    }
}

TEST(KeyScript, EntriesQueueByFrameKeepingTheirOrder) {
    std::string error;
    // In "2:,,2:f1" the first comma is the key itself and the second separates the entries. The
    // last entry, #44, is the comma again by its code, so it expects 44.
    auto keys = ParseKeyScript("5:a,0:esc,5:b,2:,,2:f1,3:#44", error);
    ASSERT_TRUE(keys.has_value()) << error;
    std::vector<std::pair<std::uint64_t, std::vector<int>>> got;
    for (const ScriptKey& k : *keys) got.push_back({k.frame, Codes(k)});
    // Sorted by frame, with ties left as written: 5:a comes first in the script but moves behind
    // frames 0, 2 and 3, and still precedes 5:b. An unstable sort could swap the two keys of frame
    // 5.
    const std::vector<std::pair<std::uint64_t, std::vector<int>>> expected = {
        {0, {27}}, {2, {','}}, {2, {0, 59}}, {3, {44}}, {5, {'a'}}, {5, {'b'}}};
    EXPECT_EQ(got, expected);
}

// A key runs to the comma that starts the next entry, so keys holding a comma work anywhere.
TEST(KeyScript, KeysWithACommaInThem) {
    // Alt with the comma key is the extended key {0, 51}. In "1:alt+,,2:esc" the first comma
    // completes that key and the second opens entry 2:esc; at the end of a script, as in
    // "1:alt+,", the comma still belongs to the key.
    const std::pair<const char*, std::vector<std::pair<std::uint64_t, std::vector<int>>>> cases[] =
        {
            {"1:alt+,,2:esc", {{1, {0, 51}}, {2, {27}}}},
            {"1:alt+,", {{1, {0, 51}}}},
            {"0:a,1:alt+,", {{0, {'a'}}, {1, {0, 51}}}},
            {"3:,", {{3, {','}}}},
            {"3:,,4:,", {{3, {','}}, {4, {','}}}},
            {"0:,,1:alt+,,2:,", {{0, {','}}, {1, {0, 51}}, {2, {','}}}},
        };
    for (const auto& [script, expected] : cases) {
        std::string error;
        auto keys = ParseKeyScript(script, error);
        ASSERT_TRUE(keys.has_value()) << script << ": " << error;
        std::vector<std::pair<std::uint64_t, std::vector<int>>> got;
        for (const ScriptKey& k : *keys) got.push_back({k.frame, Codes(k)});
        EXPECT_EQ(got, expected) << script;
    }
}

TEST(KeyScript, MalformedScriptsSayWhatIsWrong) {
    // The frame of twenty nines is larger than 64 bits can hold, so it must be refused and not
    // wrapped. The empty entry in "1:a,,2:b" is quoted as ''. The last row holds a raw escape
    // character, which the message has to show as the text \x1B.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "entry 'a' is not FRAME:KEY"},
        {"x:a", "'x' is not a frame number"},
        {"-1:a", "'-1' is not a frame number"},
        {"99999999999999999999:a", "is not a frame number"},
        {"1:nosuchkey", "unknown key 'nosuchkey'"},
        {"1:", "has no key"},
        {"1:a,", "ends with a comma"},
        {"1:a,,2:b", "entry '' is not FRAME:KEY"},
        {"1:\x1b[2J", "unknown key '\\x1B[2J'"},
    };
    for (const auto& [script, message] : cases) {
        std::string error;
        EXPECT_FALSE(ParseKeyScript(script, error).has_value()) << script;
        // Looks for the expected words anywhere in the message, so text around them can change
        // without failing the test.
        EXPECT_NE(error.find(message), std::string::npos) << script << " gave: " << error;
    }
}

}  // namespace
