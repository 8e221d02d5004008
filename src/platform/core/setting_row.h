// One setting's row as code declares it (name, option, what its value looks like, what it means,
// its parser) and what a parser says of a bad value: what the rooms that declare rows and the
// command line that offers them include. Reading and checking them is settings.h.
#pragma once

#include <string>
#include <string_view>

struct RunSettings;
struct Setting;

// What is wrong with a setting: which one, its value as given, and why. Turned into the line
// users see by SettingErrorText.
struct SettingError {
    const Setting* setting = nullptr;  // nullptr: settings that do not go together
    std::string value;
    std::string why;
    bool showValue = true;           // "NAME=VALUE why"; otherwise "NAME: why"
    const Setting* needs = nullptr;  // "NAME needs OTHER, why": named as NAME was given
    // "NAME why OTHER=VALUE": a setting that cannot go with this one, each named as given.
    const Setting* with = nullptr;
    std::string withValue{};
};

struct Setting {
    const char* name;     // the environment variable
    const char* option;   // the command-line option that stands for it
    bool flag;            // the option takes no value and means "1"
    const char* value;    // what a value looks like; for a word setting, the words "a|b|c"
    const char* meaning;  // one line
    // Sets the value (non-empty) into settings; on a bad one returns false with the reason.
    bool (*parse)(const Setting& self, std::string_view value, RunSettings& settings,
                  SettingError& error);
    const Setting* needs = nullptr;   // another setting this one is meaningless without
    const char* needsWhat = nullptr;  // what that other one is, for the message
    const char* alias = nullptr;      // a second option for it, as a different word for it
};
