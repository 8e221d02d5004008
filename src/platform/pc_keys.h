// The PC keyboard as programs saw it through the BIOS: which keys are extended (0, then a scan
// code) and their scan codes on the enhanced keyboard. Called by the key script parser and the
// window adapter's key mapping, so both deliver exactly the same codes.
#pragma once

#include <optional>
#include <string_view>

// What one key press puts into the keyboard buffer: a character, or 0 and then a scan code.
struct PcKey {
    unsigned char codes[2] = {0, 0};
    int count = 0;  // 1 for a character, 2 for an extended key
};

inline PcKey PcChar(unsigned char c) {
    return {{c, 0}, 1};
}
inline PcKey PcExtended(unsigned char scan) {
    return {{0, scan}, 2};
}

enum class KeyModifier { None, Shift, Ctrl, Alt };

// F1..F12 with at most one modifier; n is 1..12.
unsigned char FunctionKeyScan(int n, KeyModifier modifier);

// The cursor block. Ctrl forms exist for all of them; Shift and Alt forms are not extended keys
// of their own here (Shift gives the plain key, as with NumLock off).
enum class CursorKey { Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete };
unsigned char CursorKeyScan(CursorKey key, bool ctrl);

// Scan code of Alt+c for a letter (either case), digit or one of - = [ ] ; ' ` \ , . /
std::optional<unsigned char> AltKeyScan(char c);

// Character of Ctrl+c: letters give 1..26, and [ \ ] give 27..29.
std::optional<unsigned char> CtrlKeyChar(char c);
