// Writes the screen as a palette PNG: pixel values are palette indices, the palette is the
// 16-colour default. Files (snapshots, PrtSc) are written beside the name and renamed over it
// when whole; the terminal's kitty encoder takes the bytes in memory.
#pragma once

#include <string>

#include "platform/core/framebuffer.h"

// Returns false and sets error (with the reason) if the file could not be written whole.
bool WritePalettePng(const std::string& path, const Framebuffer& screen, std::string& error);

// The same image as 4-bit palette PNG bytes in `out`, written for speed over size (the kitty
// terminal protocol gets one a frame). Indices must be below 16. False if libpng failed.
bool EncodePalettePng(const Framebuffer& image, std::string& out);
