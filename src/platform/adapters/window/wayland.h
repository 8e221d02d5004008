// The window's own dealing with libwayland: a look at the compositor before SDL starts on it.
#pragma once

// Whether the Wayland compositor that the environment names offers a seat (keyboard and
// pointer). SDL 2.26 crashes in its start-up on a compositor without one (weston's headless
// backend), and the demo could take no keys there anyway. False if it cannot be reached.
bool WaylandOffersASeat();
