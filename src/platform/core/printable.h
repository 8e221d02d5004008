// How a value from outside (a setting, a key script entry, a path) is shown inside a message:
// control characters escaped so they cannot steer the terminal, long values cut; and the known
// word a mistyped one was likely meant to be.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Control characters (C0, DEL, C1) and broken UTF-8 as \xNN; past `limit` bytes of the value
// the rest is left out and "... (N bytes)" says how long it was.
std::string Printable(std::string_view value, std::size_t limit = 80);

// The word of `known` nearest `word` (letters inserted, removed, changed or two swapped), if it
// is fewer than `within` edits away; "" otherwise, and for a word of more than 64 letters.
std::string NearestWord(std::string_view word, const std::vector<std::string>& known,
                        std::size_t within);
