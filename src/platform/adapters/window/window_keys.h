// How the window turns SDL key events into what the PC keyboard delivered: characters,
// extended keys (0 then scan code), the break key, and the keys the platform keeps for itself,
// the user's own save and record keys among them. Unit-tested as a table.
#pragma once

#include <SDL_keycode.h>

#include "platform/core/pc_keys.h"

enum class KeyAction { None, Deliver, Break, Hold, ToggleFullscreen, SaveScreen, ToggleRecording };

// The codes to deliver (with KeyAction::Deliver) or what the platform does instead.
struct MappedKey : PcKey {
    KeyAction action = KeyAction::None;
};

// A key press. Printable characters are not delivered here but from text input, so that the
// keyboard layout decides them.
MappedKey MapKeyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);

// Whether text input typed with these modifiers is delivered: not while Ctrl or Alt make the key
// a control or Alt combination (AltGr, which SDL reports as MODE, still types text).
bool TextInputDelivered(Uint16 mod);

// What a key that would be delivered does instead: save or record where it is the key chosen
// for that (`saveKey`, `recordKey`; count 0: none chosen), else it is delivered.
KeyAction BoundKeyAction(const PcKey& key, const PcKey& saveKey, const PcKey& recordKey);
