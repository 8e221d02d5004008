// DOM key names to PC codes; see dom_keys.h. Letters and digits with Ctrl or Alt go by the
// physical key (`code`), as the window goes by the layout's unshifted key.
#include "platform/adapters/canvas/dom_keys.h"

#include <optional>

#include "platform/core/cp437.h"

namespace {

DomKey Char(unsigned char c) {
    return {PcChar(c), DomAction::Deliver};
}

std::optional<CursorKey> Cursor(std::string_view key) {
    struct Entry {
        std::string_view name;
        CursorKey key;
    };
    static constexpr Entry kKeys[] = {
        {"ArrowUp", CursorKey::Up},     {"ArrowDown", CursorKey::Down},
        {"ArrowLeft", CursorKey::Left}, {"ArrowRight", CursorKey::Right},
        {"Home", CursorKey::Home},      {"End", CursorKey::End},
        {"PageUp", CursorKey::PageUp},  {"PageDown", CursorKey::PageDown},
        {"Insert", CursorKey::Insert},  {"Delete", CursorKey::Delete},
    };
    for (const Entry& e : kKeys)
        if (e.name == key) return e.key;
    return std::nullopt;
}

int FunctionNumber(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
    int n = 0;
    for (char c : key.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12 ? n : 0;
}

// The unshifted character of the physical key, for Ctrl and Alt combinations.
char PhysicalChar(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key")
        return static_cast<char>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.substr(0, 5) == "Digit") return code[5];
    struct Entry {
        std::string_view code;
        char c;
    };
    static constexpr Entry kKeys[] = {
        {"Minus", '-'},     {"Equal", '='},  {"BracketLeft", '['}, {"BracketRight", ']'},
        {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'},   {"Backslash", '\\'},
        {"Comma", ','},     {"Period", '.'}, {"Slash", '/'},       {"Space", ' '},
    };
    for (const Entry& e : kKeys)
        if (e.code == code) return e.c;
    return 0;
}

}  // namespace

DomKey MapDomKey(std::string_view key, std::string_view code, int modifiers) {
    const bool altGraph = (modifiers & kDomAltGraph) != 0;
    const bool ctrl = (modifiers & kDomCtrl) != 0 && !altGraph;
    const bool alt = (modifiers & kDomAlt) != 0 && !altGraph;
    const bool shift = (modifiers & kDomShift) != 0;
    if ((modifiers & kDomCtrl) && (key == "Pause" || key == "ScrollLock" || key == "Cancel"))
        return {PcKey{}, DomAction::Break};
    // Pause alone holds the program, as does Ctrl+Num Lock.
    if (key == "Pause" || ((modifiers & kDomCtrl) && key == "NumLock"))
        return {PcKey{}, DomAction::Hold};

    KeyPress press;
    press.modifier = alt     ? KeyModifier::Alt
                     : ctrl  ? KeyModifier::Ctrl
                     : shift ? KeyModifier::Shift
                             : KeyModifier::None;
    if (const int f = FunctionNumber(key)) {
        press.kind = KeyPress::Kind::Function;
        press.function = f;
    } else if (auto cursor = Cursor(key)) {
        press.kind = KeyPress::Kind::Cursor;
        press.cursor = *cursor;
    } else {
        if (key == "Enter" || key == "Backspace" || key == "Escape") {
            press.c = key == "Enter" ? '\r' : key == "Escape" ? '\033' : '\b';
            if (auto pc = PcKeyFor(press)) return {*pc, DomAction::Deliver};
            return {};
        }
        if (key == "Tab") return shift ? DomKey{PcExtended(15), DomAction::Deliver} : Char(9);
        if (!alt && !ctrl) {
            // Text: one character (the layout's, shifted or not), in code page 437.
            if (key.empty() || key.size() > 4 ||
                key.size() != Utf8SequenceLength(static_cast<unsigned char>(key[0])))
                return {};
            if (auto c = Utf8CharToCp437(key)) return Char(*c);
            return {};
        }
        press.c = PhysicalChar(code);
        if (press.c == 0) return {};
    }
    if (auto pc = PcKeyFor(press)) return {*pc, DomAction::Deliver};
    return {};
}

bool DomKeyTaken(std::string_view key, std::string_view code, int modifiers) {
    const DomKey k = MapDomKey(key, code, modifiers);
    return k.action != DomAction::None;
}
