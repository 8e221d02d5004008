// Writes the screen as an 8-bit palette PNG: pixel values are palette indices, the palette is
// the 16-colour default, written beside the name and renamed over it when whole. Called by the
// snapshot sink and the window's PrtSc.
#pragma once

#include <string>

#include "platform/framebuffer.h"

// Returns false and sets error (with the reason) if the file could not be written whole.
bool WritePalettePng(const std::string& path, const Framebuffer& screen, std::string& error);
