// How a value from outside (a setting, a key script entry, a path) is shown inside a message:
// control characters escaped so they cannot steer the terminal, long values cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Control characters (C0, DEL, C1) and broken UTF-8 as \xNN; past `limit` bytes of the value
// the rest is left out and "... (N bytes)" says how long it was.
std::string Printable(std::string_view value, std::size_t limit = 80);
