// The switches Windows starts a screensaver (a .scr) with, read by the Windows host before the
// command line: /s runs it, /p HWND (or /p:HWND) draws a preview inside that window, /c (or
// /c:HWND) and a .scr started with nothing ask for its settings dialog.
#pragma once

#include <string>
#include <vector>

enum class SaverSwitch { None, Run, Preview, Configure };

struct SaverCall {
    SaverSwitch what = SaverSwitch::None;
    std::string window;  // the HWND of /p and /c:, in decimal as Windows writes it; else empty
};

// What `args` (without the program name) ask of a screensaver; `isScr`: the program was started
// as a .scr. Switches are read in any case, with - for /; anything else is None (the options).
SaverCall ReadSaverSwitches(const std::vector<std::string>& args, bool isScr);
