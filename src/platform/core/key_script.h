// Parser for GLOBE_KEYS, the keystroke script: comma-separated FRAME:KEY entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc_keys.h"

// The codes typed (none for the break key) and when.
struct ScriptKey : PcKey {
    std::uint64_t frame = 0;  // the frame at whose start the key is typed
    bool isBreak = false;     // the break key rather than a character
};

// What one KEY stands for: a single character (UTF-8, taken as its code page 437 code), "#N",
// or a key name such as "esc", "f1", "ctrl+c", "alt+x" or "break". Nothing if unknown.
std::optional<ScriptKey> ParseKeyName(std::string_view key);

// Parses the whole script into keys ordered by frame, entries of one frame in the order given.
// On a malformed script returns nothing and sets error to a message naming the bad entry.
std::optional<std::vector<ScriptKey>> ParseKeyScript(std::string_view script, std::string& error);
