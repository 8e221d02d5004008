// Unit tests of the window's key mapping as a table: SDL key presses to PC characters, scan
// codes, the break key, and the keys the platform keeps for itself.
#include "platform/adapters/window/window_keys.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    KeyAction action;
    std::vector<int> codes;
};

TEST(WindowKeys, MapToPcCodes) {
    constexpr auto D = KeyAction::Deliver;
    constexpr auto N = SDL_SCANCODE_UNKNOWN;
    const Case cases[] = {
        {"Esc", SDLK_ESCAPE, N, 0, D, {27}},
        {"Ctrl+Esc", SDLK_ESCAPE, N, KMOD_LCTRL, D, {27}},
        {"Alt+Esc is Esc's scan code", SDLK_ESCAPE, N, KMOD_LALT, D, {0, 1}},
        {"Enter", SDLK_RETURN, N, 0, D, {13}},
        {"keypad Enter", SDLK_KP_ENTER, N, 0, D, {13}},
        {"Backspace", SDLK_BACKSPACE, N, 0, D, {8}},
        {"Tab", SDLK_TAB, N, 0, D, {9}},
        {"Shift+Tab", SDLK_TAB, N, KMOD_LSHIFT, D, {0, 15}},
        {"Ctrl+A", SDLK_a, N, KMOD_LCTRL, D, {1}},
        {"Ctrl+C is an ordinary key", SDLK_c, N, KMOD_RCTRL, D, {3}},
        {"Ctrl+Z", SDLK_z, N, KMOD_LCTRL, D, {26}},
        {"Ctrl+[", SDLK_LEFTBRACKET, N, KMOD_LCTRL, D, {27}},
        {"Ctrl+Enter is line feed", SDLK_RETURN, N, KMOD_LCTRL, D, {10}},
        {"Ctrl+keypad Enter", SDLK_KP_ENTER, N, KMOD_RCTRL, D, {10}},
        {"Ctrl+Backspace is DEL", SDLK_BACKSPACE, N, KMOD_LCTRL, D, {127}},
        {"Shift+Enter", SDLK_RETURN, N, KMOD_LSHIFT, D, {13}},
        {"Alt+Backspace", SDLK_BACKSPACE, N, KMOD_LALT, D, {0, 14}},
        {"Ctrl+6", SDLK_6, N, KMOD_LCTRL, D, {30}},
        {"Ctrl+-", SDLK_MINUS, N, KMOD_LCTRL, D, {31}},
        {"Ctrl+2 is 0, then 3", SDLK_2, N, KMOD_LCTRL, D, {0, 3}},
        {"F1", SDLK_F1, N, 0, D, {0, 59}},
        {"F12", SDLK_F12, N, 0, D, {0, 134}},
        {"Shift+F1", SDLK_F1, N, KMOD_LSHIFT, D, {0, 84}},
        {"Ctrl+F10", SDLK_F10, N, KMOD_LCTRL, D, {0, 103}},
        {"Alt+F12", SDLK_F12, N, KMOD_LALT, D, {0, 140}},
        {"Up", SDLK_UP, N, 0, D, {0, 72}},
        {"Ctrl+Up", SDLK_UP, N, KMOD_LCTRL, D, {0, 141}},
        {"Shift+Left is Left", SDLK_LEFT, N, KMOD_LSHIFT, D, {0, 75}},
        {"PgDn", SDLK_PAGEDOWN, N, 0, D, {0, 81}},
        {"Ctrl+Home", SDLK_HOME, N, KMOD_LCTRL, D, {0, 119}},
        {"Del", SDLK_DELETE, N, 0, D, {0, 83}},
        {"keypad 8 without NumLock", SDLK_KP_8, N, 0, D, {0, 72}},
        {"Alt+A", SDLK_a, N, KMOD_LALT, D, {0, 30}},
        {"Alt+M", SDLK_m, N, KMOD_RALT, D, {0, 50}},
        {"Alt+1", SDLK_1, N, KMOD_LALT, D, {0, 120}},
        {"Alt+]", SDLK_RIGHTBRACKET, N, KMOD_LALT, D, {0, 27}},
        {"Ctrl+Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, KeyAction::Break, {}},
        {"Ctrl+ScrollLock",
         SDLK_SCROLLLOCK,
         SDL_SCANCODE_SCROLLLOCK,
         KMOD_RCTRL,
         KeyAction::Break,
         {}},
        {"Ctrl+Break by scancode",
         SDLK_UNKNOWN,
         SDL_SCANCODE_PAUSE,
         KMOD_LCTRL,
         KeyAction::Break,
         {}},
        {"Alt+Enter", SDLK_RETURN, N, KMOD_LALT, KeyAction::ToggleFullscreen, {}},
        {"PrtSc", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0, KeyAction::SaveScreen, {}},
        {"Shift+PrtSc",
         SDLK_PRINTSCREEN,
         SDL_SCANCODE_PRINTSCREEN,
         KMOD_LSHIFT,
         KeyAction::ToggleRecording,
         {}},
        {"a comes as text", SDLK_a, N, 0, KeyAction::None, {}},
        {"keypad 8 with NumLock comes as text", SDLK_KP_8, N, KMOD_NUM, KeyAction::None, {}},
        {"AltGr+Q comes as text", SDLK_q, N, KMOD_MODE | KMOD_RALT, KeyAction::None, {}},
        {"Pause alone holds", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, KeyAction::Hold, {}},
        {"Shift+Pause holds", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LSHIFT, KeyAction::Hold, {}},
        {"Ctrl+NumLock holds",
         SDLK_NUMLOCKCLEAR,
         SDL_SCANCODE_NUMLOCKCLEAR,
         KMOD_LCTRL,
         KeyAction::Hold,
         {}},
        {"NumLock alone", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0, KeyAction::None, {}},
        {"Shift alone", SDLK_LSHIFT, N, KMOD_LSHIFT, KeyAction::None, {}},
    };
    for (const Case& c : cases) {
        const MappedKey k = MapKeyDown(c.sym, c.scancode, c.mod);
        EXPECT_EQ(k.action, c.action) << c.what;
        EXPECT_EQ(std::vector<int>(k.codes, k.codes + k.count), c.codes) << c.what;
    }
}

TEST(WindowKeys, TextIsDroppedOnlyForControlAndAltCombinations) {
    EXPECT_TRUE(TextInputDelivered(0));
    EXPECT_TRUE(TextInputDelivered(KMOD_LSHIFT | KMOD_CAPS));
    EXPECT_TRUE(TextInputDelivered(KMOD_MODE | KMOD_RALT)) << "AltGr types text";
    EXPECT_FALSE(TextInputDelivered(KMOD_LCTRL));
    EXPECT_FALSE(TextInputDelivered(KMOD_LALT));
}

// The user's save and record keys (--save-key, --record-key) take the key from the program; an
// extended key matches by both codes; none chosen, everything is delivered.
TEST(WindowKeys, ChosenKeysSaveAndRecordInsteadOfBeingDelivered) {
    const PcKey f9 = PcExtended(67), f10 = PcExtended(68), none{};
    struct Case {
        PcKey key, save, record;
        KeyAction action;
    } const cases[] = {
        {f9, f9, f10, KeyAction::SaveScreen},
        {f10, f9, f10, KeyAction::ToggleRecording},
        {PcExtended(66), f9, f10, KeyAction::Deliver},
        {PcChar('s'), PcChar('s'), none, KeyAction::SaveScreen},
        {PcChar(0), none, none, KeyAction::Deliver},
        {f9, none, none, KeyAction::Deliver},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundKeyAction(c.key, c.save, c.record), c.action)
            << c.key.codes[0] << " " << c.key.codes[1];
}

}  // namespace
