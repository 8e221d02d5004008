// The PC keyboard as programs saw it through the BIOS: which keys are extended (0, then a scan
// code), their scan codes on the enhanced keyboard, and how a modifier changes a key.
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

// Character of Ctrl+c: letters give 1..26, [ \ ] give 27..29, and 6 and - give 30 and 31.
std::optional<unsigned char> CtrlKeyChar(char c);

// A key as pressed: a function key, a cursor-block key or a character key, with the one modifier
// that decides its code (Alt over Ctrl over Shift when several are held).
struct KeyPress {
    enum class Kind { Function, Cursor, Char } kind = Kind::Char;
    int function = 0;  // 1..12
    CursorKey cursor = CursorKey::Up;
    char c = 0;  // '\r' for Enter and '\b' for Backspace
    KeyModifier modifier = KeyModifier::None;
};

// What the keyboard buffer receives for the press, or nothing if the combination types nothing
// of its own: function keys have a code for every modifier; cursor keys for Ctrl (otherwise the
// plain key); a character with Alt is its Alt scan code, with Ctrl its control character (Ctrl+2
// is 0 and scan code 3), plain it is itself, and with Shift nothing here (the layout decides the
// shifted character). Enter, Backspace and Esc (27; Alt+Esc 0 and 1) have a code for every
// modifier.
std::optional<PcKey> PcKeyFor(const KeyPress& press);
