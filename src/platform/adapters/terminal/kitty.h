// The kitty graphics protocol as the terminal adapter speaks it: the query that tells whether a
// terminal has it, one image per frame sent as PNG under an id (the adapter alternates two, so
// that the last frame stays until the next has arrived), and deleting one. Called by the
// terminal adapter; tested by decoding what it writes.
#pragma once

#include <string>
#include <string_view>

// Asks the terminal to check (not keep) a one-pixel image; a terminal with the protocol answers
// "ESC _ G i=31;OK ESC \".
std::string KittyQuery();

// Shows `png` at the cursor as image `id`, replacing any image and placement of that id, the
// cursor left where it is and no answer asked for. Base64 in chunks of 4,096 characters.
void KittyImage(std::string_view png, int id, std::string& out);

// Deletes image `id` and its placements.
std::string KittyDelete(int id);
