// Conversions between code page 437, the demo's character set, and UTF-8, the host's, from a
// built-in table (the same on every C library).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Code page 437 bytes to UTF-8. Control characters (CR, LF, ...) pass through unchanged.
std::string Cp437ToUtf8(std::string_view text);

// Length in bytes of the UTF-8 sequence that starts with lead, or 0 if lead cannot start one.
std::size_t Utf8SequenceLength(unsigned char lead);

// The code page 437 code of one UTF-8 encoded character, or nothing if it has none.
std::optional<unsigned char> Utf8CharToCp437(std::string_view oneChar);

// UTF-8 text to code page 437, one code per character; a character that code page 437 lacks
// (or a broken sequence) is dropped, as the PC could not type it.
std::string Utf8ToCp437(std::string_view text);
