// The command line of the desktop binaries: one option for each setting of the table, --help
// and --version. Called by the POSIX and Windows hosts' HostReadCommandLine, HostOptionGiven
// and HostSetting.
#pragma once

#include <map>
#include <string>
#include <vector>

// Parses `args` (without the program name). Returns the settings given, by environment name;
// --help and --version are answered on standard output and end the process with 0, a bad
// command line with a `globe:` line on standard error and status 2.
std::map<std::string, std::string> ParseCommandLine(const std::vector<std::string>& args);

// Parses `args` as ParseCommandLine does and keeps the settings given for the two lookups below.
void ReadCommandLine(const std::vector<std::string>& args);
// The value given on the command line for the setting `name`, or nullptr.
const char* GivenOnCommandLine(const char* name);
// The option as typed that gave the setting `name`, or nullptr.
const char* OptionGivenFor(const char* name);
