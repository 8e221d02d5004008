// Scan code tables of the PC enhanced keyboard (INT 16h conventions).
// Called through pc_keys.h by the key script parser and the window adapter.
#include "pc_keys.h"

#include <cstring>

unsigned char FunctionKeyScan(int n, KeyModifier modifier) {
    // F1..F10 come in four runs of ten; F11 and F12 were added later, after 132.
    static constexpr unsigned char kFirst[] = {59, 84, 94, 104};  // None, Shift, Ctrl, Alt
    static constexpr unsigned char kEleven[] = {133, 135, 137, 139};
    const int m = static_cast<int>(modifier);
    if (n <= 10) return static_cast<unsigned char>(kFirst[m] + n - 1);
    return static_cast<unsigned char>(kEleven[m] + (n - 11));
}

unsigned char CursorKeyScan(CursorKey key, bool ctrl) {
    struct Codes {
        unsigned char plain, ctrl;
    };
    static constexpr Codes kCodes[] = {
        {72, 141},  // Up
        {80, 145},  // Down
        {75, 115},  // Left
        {77, 116},  // Right
        {71, 119},  // Home
        {79, 117},  // End
        {73, 132},  // PgUp
        {81, 118},  // PgDn
        {82, 146},  // Ins
        {83, 147},  // Del
    };
    const Codes& c = kCodes[static_cast<int>(key)];
    return ctrl ? c.ctrl : c.plain;
}

std::optional<unsigned char> AltKeyScan(char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Letters by keyboard row: the scan code counts along each row.
    static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr unsigned char kRowStart[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r) {
        if (const char* p = std::strchr(kRows[r], c); p != nullptr && c != '\0')
            return static_cast<unsigned char>(kRowStart[r] + (p - kRows[r]));
    }
    if (c >= '1' && c <= '9') return static_cast<unsigned char>(120 + (c - '1'));
    switch (c) {
        case '0': return 129;
        case '-': return 130;
        case '=': return 131;
        case '[': return 26;
        case ']': return 27;
        case ';': return 39;
        case '\'': return 40;
        case '`': return 41;
        case '\\': return 43;
        case ',': return 51;
        case '.': return 52;
        case '/': return 53;
        default: return std::nullopt;
    }
}

std::optional<unsigned char> CtrlKeyChar(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 1);
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 1);
    switch (c) {
        case '[': return 27;
        case '\\': return 28;
        case ']': return 29;
        case '6': return 30;  // Ctrl+^ on the PC's US layout
        case '-': return 31;  // Ctrl+_
        default: return std::nullopt;
    }
}

std::optional<PcKey> PcKeyFor(const KeyPress& press) {
    switch (press.kind) {
        case KeyPress::Kind::Function:
            return PcExtended(FunctionKeyScan(press.function, press.modifier));
        case KeyPress::Kind::Cursor:
            return PcExtended(CursorKeyScan(press.cursor, press.modifier == KeyModifier::Ctrl));
        case KeyPress::Kind::Char: break;
    }
    if (press.c == '\r' || press.c == '\b') {
        // Enter and Backspace have a code with every modifier: Ctrl gives line feed and DEL,
        // Alt their scan codes alone; Shift leaves them as they are.
        const bool enter = press.c == '\r';
        switch (press.modifier) {
            case KeyModifier::Ctrl: return PcChar(enter ? 10 : 127);
            case KeyModifier::Alt: return PcExtended(enter ? 28 : 14);
            default: return PcChar(enter ? 13 : 8);
        }
    }
    // Esc is 27 with Shift or Ctrl too; Alt+Esc is 0 and Esc's scan code, 1.
    if (press.c == 27) return press.modifier == KeyModifier::Alt ? PcExtended(1) : PcChar(27);
    // Ctrl+2 (Ctrl+@) is the one Ctrl key whose character is 0: it arrives as an extended key.
    if (press.c == '2' && press.modifier == KeyModifier::Ctrl) return PcExtended(3);
    switch (press.modifier) {
        case KeyModifier::Alt:
            if (auto scan = AltKeyScan(press.c)) return PcExtended(*scan);
            return std::nullopt;
        case KeyModifier::Ctrl:
            if (auto code = CtrlKeyChar(press.c)) return PcChar(*code);
            return std::nullopt;
        case KeyModifier::None: return PcChar(static_cast<unsigned char>(press.c));
        case KeyModifier::Shift: return std::nullopt;
    }
    return std::nullopt;
}
