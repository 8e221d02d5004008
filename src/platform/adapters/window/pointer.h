// When the window hides the pointer, so that it never stands over the picture: always in
// fullscreen, and in a window once it has been still for a second (a move shows it again). A
// rule on the host's clock, table-tested on a fake one.
#pragma once

// Seconds without motion after which a window hides the pointer.
inline constexpr double kPointerIdleSeconds = 1.0;

// Whether the pointer, last moved at `lastMotion`, is hidden at `now` (seconds, one clock).
constexpr bool PointerHidden(bool fullscreen, double now, double lastMotion) {
    return fullscreen || now - lastMotion >= kPointerIdleSeconds;
}
