// A look at the Wayland compositor before SDL starts on it (wayland.h): SDL crashes on one that
// offers no seat.
#include "platform/adapters/window/wayland.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace {

void OnGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kListener = {OnGlobal, OnGlobalRemove};

}  // namespace

bool WaylandOffersASeat() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    if (registry != nullptr) {
        wl_registry_add_listener(registry, &kListener, &seat);
        wl_display_roundtrip(display);  // every global is announced by then
        wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    return seat;
}
