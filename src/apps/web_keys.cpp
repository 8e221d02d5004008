// The page's key rule as a small module of its own, for the page's main thread: whether a key
// pressed on the screen is kept from the browser. The keydown handler must decide at once, while
// the program that maps the same keys runs in its worker; both ask the one table, dom_keys.cpp.
#include <emscripten.h>

#include "platform/adapters/canvas/dom_keys.h"

extern "C" EMSCRIPTEN_KEEPALIVE int globe_key_taken(const char* key, const char* code,
                                                    int modifiers) {
    return DomKeyTaken(key, code, modifiers) ? 1 : 0;
}
