// How a message names a setting the user gave: as the option typed when the command line gave
// it, else as its variable. Called by the graphics service, adapters and sinks for their
// `globe:` lines about a setting's value.
#pragma once

#include <string>
#include <string_view>

// "--video terminal" or "GLOBE_VIDEO=terminal" (the value made printable).
std::string SettingAsGiven(const char* name, std::string_view value);
