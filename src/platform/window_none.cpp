// Stand-in for builds without SDL2: no window adapter, so detection finds no display.
// Linked instead of window.cpp when SDL2 is not available.
#include "adapter.h"

Adapter* FindWindowAdapter() { return nullptr; }
