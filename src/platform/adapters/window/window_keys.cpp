// SDL keys to PC codes; see window_keys.h. Alt means either Alt key unless AltGr (MODE) is held.
#include "platform/adapters/window/window_keys.h"

#include "platform/core/pc_keys.h"

namespace {

MappedKey Char(unsigned char c) {
    return {PcChar(c), KeyAction::Deliver};
}
MappedKey Extended(unsigned char scan) {
    return {PcExtended(scan), KeyAction::Deliver};
}
MappedKey Action(KeyAction action) {
    return {PcKey{}, action};
}

// Leaves `key` untouched when it returns false.
bool Cursor(SDL_Keycode sym, bool numLock, CursorKey& key) {
    struct Entry {
        SDL_Keycode sym, keypad;
        CursorKey key;
    };
    static constexpr Entry kKeys[] = {
        {SDLK_UP, SDLK_KP_8, CursorKey::Up},
        {SDLK_DOWN, SDLK_KP_2, CursorKey::Down},
        {SDLK_LEFT, SDLK_KP_4, CursorKey::Left},
        {SDLK_RIGHT, SDLK_KP_6, CursorKey::Right},
        {SDLK_HOME, SDLK_KP_7, CursorKey::Home},
        {SDLK_END, SDLK_KP_1, CursorKey::End},
        {SDLK_PAGEUP, SDLK_KP_9, CursorKey::PageUp},
        {SDLK_PAGEDOWN, SDLK_KP_3, CursorKey::PageDown},
        {SDLK_INSERT, SDLK_KP_0, CursorKey::Insert},
        {SDLK_DELETE, SDLK_KP_PERIOD, CursorKey::Delete},
    };
    for (const Entry& e : kKeys) {
        // With NumLock on the keypad types digits, which arrive as text.
        if (sym == e.sym || (!numLock && sym == e.keypad)) {
            key = e.key;
            return true;
        }
    }
    return false;
}

}  // namespace

// AltGr is tested first because it can come with Ctrl or Alt bits set, and its characters must
// still be typed. Other Ctrl and Alt combinations are left to MapKeyDown; taking their text as
// well would deliver a key twice.
bool TextInputDelivered(Uint16 mod) {
    if (mod & KMOD_MODE) return true;
    return (mod & (KMOD_CTRL | KMOD_ALT)) == 0;
}

MappedKey MapKeyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
    const bool altGr = (mod & KMOD_MODE) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0 && !altGr;
    const bool alt = (mod & KMOD_ALT) != 0 && !altGr;
    const bool shift = (mod & KMOD_SHIFT) != 0;

    const bool pause = sym == SDLK_PAUSE || scancode == SDL_SCANCODE_PAUSE;
    const bool scrollLock = sym == SDLK_SCROLLLOCK || scancode == SDL_SCANCODE_SCROLLLOCK;
    if ((mod & KMOD_CTRL) && (pause || scrollLock)) return Action(KeyAction::Break);
    // Pause alone holds the program, as does Ctrl+Num Lock (the PC's other way to it).
    const bool numLock = sym == SDLK_NUMLOCKCLEAR || scancode == SDL_SCANCODE_NUMLOCKCLEAR;
    if (pause || (numLock && (mod & KMOD_CTRL))) return Action(KeyAction::Hold);
    if (sym == SDLK_PRINTSCREEN || scancode == SDL_SCANCODE_PRINTSCREEN)
        return Action(shift ? KeyAction::ToggleRecording : KeyAction::SaveScreen);
    if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))
        return Action(KeyAction::ToggleFullscreen);

    KeyPress press;
    press.modifier = alt     ? KeyModifier::Alt
                     : ctrl  ? KeyModifier::Ctrl
                     : shift ? KeyModifier::Shift
                             : KeyModifier::None;
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        press.kind = KeyPress::Kind::Function;
        press.function = static_cast<int>(sym - SDLK_F1) + 1;
    } else if (Cursor(sym, (mod & KMOD_NUM) != 0, press.cursor)) {
        press.kind = KeyPress::Kind::Cursor;
    } else {
        switch (sym) {
            case SDLK_ESCAPE: press.c = 27; break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: press.c = '\r'; break;
            case SDLK_BACKSPACE: press.c = '\b'; break;
            case SDLK_TAB: return shift ? Extended(15) : Char(9);
            default:
                // Keycodes of printable keys are their (unshifted) characters in the current
                // layout; without Ctrl or Alt they arrive as text instead.
                if (sym <= 0 || sym >= 128 || (!alt && !ctrl)) return {};
                press.c = static_cast<char>(sym);
        }
    }
    if (auto key = PcKeyFor(press)) return {*key, KeyAction::Deliver};
    return {};
}

// A chosen key with count 0 matches nothing, so an unset binding cannot catch a key. If both
// bindings name the same key, saving wins.
KeyAction BoundKeyAction(const PcKey& key, const PcKey& saveKey, const PcKey& recordKey) {
    auto same = [&](const PcKey& chosen) {
        return chosen.count == key.count && chosen.count > 0 && chosen.codes[0] == key.codes[0] &&
               chosen.codes[1] == key.codes[1];
    };
    if (same(saveKey)) return KeyAction::SaveScreen;
    if (same(recordKey)) return KeyAction::ToggleRecording;
    return KeyAction::Deliver;
}
