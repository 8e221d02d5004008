// Reading the switches Windows gives a .scr (saver_switches.h).
#include "platform/hosts/cli/saver_switches.h"

#include <cctype>

// Judges the call by the first argument alone; a second one is read only as the window of a bare
// two-character switch.
SaverCall ReadSaverSwitches(const std::vector<std::string>& args, bool isScr) {
    if (args.empty()) return {isScr ? SaverSwitch::Configure : SaverSwitch::None, {}};
    const std::string& first = args[0];
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return {};
    // "/p:123" and "/p 123" alike.
    std::string window;
    if (first.size() > 2) {
        // Long options leave here as None: in "--root" the third character is 'r'.
        if (first[2] != ':') return {};
        window = first.substr(3);
    } else if (args.size() > 1) {
        window = args[1];
    }
    switch (std::tolower(static_cast<unsigned char>(first[1]))) {
        case 's': return first.size() == 2 ? SaverCall{SaverSwitch::Run, {}} : SaverCall{};
        // Only the attached window counts: "/c:123" gives "123", "/c 123" gives an empty one.
        case 'c': return {SaverSwitch::Configure, first.size() > 2 ? window : std::string()};
        case 'p':
            // So a Preview result always carries a non-empty window.
            if (window.empty()) return {};
            return {SaverSwitch::Preview, window};
        default: return {};
    }
}
