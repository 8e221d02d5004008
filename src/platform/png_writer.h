// Writes the screen as an 8-bit palette PNG: pixel values are palette indices, the palette is
// the 16-colour default. Called for snapshots and, in the window, for PrtSc.
#pragma once

#include <string>

#include "framebuffer.h"

// Returns false and sets error (with the reason) if the file could not be written whole.
bool WritePalettePng(const std::string& path, const Framebuffer& screen, std::string& error);
