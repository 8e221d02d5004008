// The desktop hosts' command line: one option for each setting of the binary's table, --help and
// --version, parsed with CLI11. The POSIX and Windows hosts call ReadCommandLine from their
// HostReadCommandLine; HostOptionGiven and HostSetting (host.h) are defined here for both.
#pragma once

#include <string>
#include <vector>

struct Setting;

// Parses `args` (without the program name) and keeps the settings given, so that HostSetting
// answers from an option before the environment. --help and --version are answered on standard
// output and end the process with 0, a bad command line with a `globe:` line and status 2. No
// arguments: nothing of the parser is set up.
void ReadCommandLine(const std::vector<std::string>& args,
                     const std::vector<const Setting*>& table);
