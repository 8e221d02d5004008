// How the page's keyboard events (DOM KeyboardEvent key, code and modifiers) become what the PC
// keyboard delivered, by the same rules as the window: text as code page 437, control keys,
// extended keys as 0 and the scan code, Alt+key, and the break key. Unit-tested as a table.
#pragma once

#include <string_view>

#include "platform/core/pc_keys.h"

enum class DomAction { None, Deliver, Break, Hold };

struct DomKey : PcKey {
    DomAction action = DomAction::None;
};

// Modifier bits as page.js sends them.
enum DomModifier : int { kDomShift = 1, kDomCtrl = 2, kDomAlt = 4, kDomAltGraph = 8 };

// `key` and `code` are the event's, `modifiers` a set of DomModifier bits.
DomKey MapDomKey(std::string_view key, std::string_view code, int modifiers);

// Whether the page keeps the key from the browser while the screen has focus (it is the demo's).
bool DomKeyTaken(std::string_view key, std::string_view code, int modifiers);
