// The GLOBE_* settings: one table row each (name, option, what its value looks like, what it
// means, its parser). The core's rows are those every binary has; adapters and sinks declare
// their own next to their probes. Read once at start by StartGraphics; tests pass their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "key_script.h"

struct AdapterEntry;
struct SinkEntry;

enum class PaceChoice { Display, Free };

struct FrameRange {
    std::uint64_t first = 0, last = 0;
};

inline constexpr int kMaxScreenSide = 4096;

struct GraphicsSettings {
    std::string video;         // an adapter's name; empty: detect
    std::string card = "vga";  // which card detection finds: vga, ega or none
    bool customSize = false;   // GLOBE_SIZE given: the headless screen is width x height
    int width = 640, height = 480;
    PaceChoice pace = PaceChoice::Display;
    std::vector<ScriptKey> keys;  // GLOBE_KEYS, ordered by frame
    std::string keyLog;           // empty: no key log
    // The adapters' and sinks' own settings, checked by their rows' parsers, by name.
    std::map<std::string, std::string, std::less<>> own;
};

struct Setting;

// What is wrong with a setting: which one, its value as given, and why. Turned into the line
// users see by SettingErrorText.
struct SettingError {
    const Setting* setting = nullptr;  // nullptr: settings that do not go together
    std::string value;
    std::string why;
    bool showValue = true;  // "NAME=VALUE why"; otherwise "NAME: why"
};

struct Setting {
    const char* name;     // the environment variable
    const char* option;   // the command-line option that stands for it
    bool flag;            // the option takes no value and means "1"
    const char* value;    // what a value looks like; for a word setting, the words "a|b|c"
    const char* meaning;  // one line
    // Sets the value (non-empty) into settings; on a bad one returns false with the reason.
    bool (*parse)(const Setting& self, std::string_view value, GraphicsSettings& settings,
                  SettingError& error);
    const char* needs = nullptr;      // another setting this one is meaningless without
    const char* needsWhat = nullptr;  // what that other one is, for the message
};

// Parsers for adapters' and sinks' rows: the value kept in settings.own under the row's name.
// One of the words of the row's `value`:
bool ParseOwnWord(const Setting& self, std::string_view value, GraphicsSettings& settings,
                  SettingError& error);
// A frame list such as 0-9,90:
bool ParseOwnFrames(const Setting& self, std::string_view value, GraphicsSettings& settings,
                    SettingError& error);
// Any text (a path):
bool ParseOwnText(const Setting& self, std::string_view value, GraphicsSettings& settings,
                  SettingError& error);
// An adapter's or sink's own setting as given; empty when unset.
std::string_view OwnSetting(const GraphicsSettings& settings, std::string_view name);

// The rows every binary has.
std::span<const Setting> CoreSettings();
// Every row a binary has: the core's, then each adapter's and each sink's, in table order.
std::vector<const Setting*> AllSettings(std::span<const AdapterEntry> adapters,
                                        std::span<const SinkEntry> sinks);

using EnvLookup = std::function<const char*(const char*)>;

// Reads every setting of `table` through env (unset and empty mean the default), then checks
// how they combine; on the first bad one returns nothing and fills error. Adapter names for
// GLOBE_VIDEO come from `adapters`.
std::optional<GraphicsSettings> ReadSettings(const EnvLookup& env,
                                             const std::vector<const Setting*>& table,
                                             std::span<const AdapterEntry> adapters,
                                             SettingError& error);

// The line for a bad setting: named by the option that gave it, if `optionGiven` names one,
// else by its variable; with options on the command line it points to --help.
std::string SettingErrorText(const SettingError& error, const std::vector<const Setting*>& table,
                             const EnvLookup& optionGiven);

std::optional<std::vector<FrameRange>> ParseFrameList(std::string_view text, std::string& error);
bool FrameListed(const std::vector<FrameRange>& frames, std::uint64_t frame);
