// The command line of the POSIX binary: one option for each setting of the table, --help and
// --version. Called by the POSIX host's HostReadCommandLine.
#pragma once

#include <map>
#include <string>
#include <vector>

// Parses `args` (without the program name). Returns the settings given, by environment name;
// --help and --version are answered on standard output and end the process with 0, a bad
// command line with a `globe:` line on standard error and status 2.
std::map<std::string, std::string> ParseCommandLine(const std::vector<std::string>& args);
