// The kitty graphics protocol as the terminal adapter speaks it: the query that tells whether a
// terminal has it, a whole image sent as PNG under an id, a rectangle of it replaced in place, and
// deleting one. Tested by decoding what it writes.
#pragma once

#include <string>
#include <string_view>

// Asks the terminal to check (not keep) a one-pixel image; a terminal with the protocol answers
// "ESC _ G i=31;OK ESC \".
std::string KittyQuery();

// Stores a one-pixel image (id 32), edits it in place as each frame's edit does, asking for the
// edit's answer, and deletes it: a terminal that applies edits answers "ESC _ G i=32...;OK ESC \".
// Some answer the query but never the edit (Konsole 22.12), and would show a frozen picture.
std::string KittyEditTest();

// Shows `png` at the cursor as image `id`, replacing any image and placement of that id, the
// cursor left where it is and no answer asked for. Base64 in chunks of 4,096 characters.
void KittyImage(std::string_view png, int id, std::string& out);

// Replaces the pixels at x,y of image `id` (its one frame) by `png`, as many as it has; the
// terminal shows them once the last chunk has arrived, and the image stays on the screen meanwhile.
void KittyEdit(std::string_view png, int id, int x, int y, std::string& out);

// Deletes image `id` and its placements.
std::string KittyDelete(int id);
