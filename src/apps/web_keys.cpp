// The page's key rule as a small WebAssembly module of its own, for the page's main thread:
// whether a key pressed on the screen is kept from the browser. The keydown handler must decide
// at once, while the program that maps the same keys runs in its worker; both ask the one table,
// dom_keys.cpp. Built standalone (no loader): the page writes the key's names into `names` and
// asks.
#include <emscripten.h>

#include "platform/adapters/canvas/dom_keys.h"

namespace {

// The key's name and its code, each ended by a NUL, as UTF-8: the page's names are at most 16
// and 32 UTF-16 units long.
char names[128];

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* globe_key_names() {
    return names;
}

extern "C" EMSCRIPTEN_KEEPALIVE int globe_key_taken(const char* key, const char* code,
                                                    int modifiers) {
    return DomKeyTaken(key, code, modifiers) ? 1 : 0;
}
