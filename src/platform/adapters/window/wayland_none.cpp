// Where there is no Wayland (the Windows build): no compositor to look at.
#include "platform/adapters/window/wayland.h"

bool WaylandOffersASeat() {
    return false;
}
