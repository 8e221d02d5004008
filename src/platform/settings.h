// The GLOBE_* settings: one row each (name, option, what its value looks like, what it means,
// its parser), a named constant that code refers to, so a mistyped name does not compile. The
// core's rows are those every binary has; adapters and sinks declare their own next to their
// probes. Values are parsed once, when the settings are read at start by StartGraphics (tests
// pass their own), and kept typed.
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

enum class PaceChoice { Display, Free };

struct FrameRange {
    std::uint64_t first = 0, last = 0;
};

inline constexpr int kMaxScreenSide = 4096;

struct Setting;

// An adapter's or sink's own setting as read: the text as given (for messages) and what it was
// parsed into, by the row's parser.
struct OwnValue {
    std::string text;
    int word = 0;                    // a word setting: which of the row's words
    long number = 0;                 // a number setting
    PcKey key;                       // a key setting
    std::vector<FrameRange> frames;  // a frame list
};

struct GraphicsSettings {
    std::string video;         // an adapter's name; empty: detect
    std::string card = "vga";  // which card detection finds: vga, ega or none
    bool customSize = false;   // GLOBE_SIZE given: the headless screen is width x height
    int width = 640, height = 480;
    PaceChoice pace = PaceChoice::Display;
    int fps = 60;                 // frames a second when paced (GLOBE_PACE=N; display: 60)
    std::vector<ScriptKey> keys;  // GLOBE_KEYS, ordered by frame
    std::string keyLog;           // empty: no key log
    // The adapters' and sinks' own settings that were given, by row.
    std::map<const Setting*, OwnValue> own;
};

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
    bool (*parse)(const Setting& self, std::string_view value, GraphicsSettings& settings,
                  SettingError& error);
    const Setting* needs = nullptr;   // another setting this one is meaningless without
    const char* needsWhat = nullptr;  // what that other one is, for the message
    const char* alias = nullptr;      // a second option for it, as a different word for it
};

// A table of settings: rows that live elsewhere, as named constants.
using SettingRows = std::span<const Setting* const>;

// The core's rows, for messages that name them.
extern const Setting kVideoSetting, kCardSetting, kSizeSetting, kPaceSetting, kKeysSetting,
    kKeyLogSetting;

// Parsers for adapters' and sinks' rows: the value kept in settings.own under the row.
// One of the words of the row's `value`, "a|b|c", kept as its place (a: 0):
bool ParseOwnWord(const Setting& self, std::string_view value, GraphicsSettings& settings,
                  SettingError& error);
// A frame list such as 0-9,90:
bool ParseOwnFrames(const Setting& self, std::string_view value, GraphicsSettings& settings,
                    SettingError& error);
// Any text (a path):
bool ParseOwnText(const Setting& self, std::string_view value, GraphicsSettings& settings,
                  SettingError& error);
// A key, named as in GLOBE_KEYS (not the break):
bool ParseOwnKey(const Setting& self, std::string_view value, GraphicsSettings& settings,
                 SettingError& error);
// A whole number from `least` to `most`, for a row's own parser to call with its range and
// what the number is ("a monitor number": "is not a monitor number from 1 to 64"):
bool ParseOwnNumber(const Setting& self, std::string_view value, GraphicsSettings& settings,
                    SettingError& error, const char* what, long least, long most);
// An adapter's or sink's own setting as read; nullptr when it was not given. The readers below
// take what the row's parser made of it: whether it was given; its text ("" when not); a word
// setting's word as the enum whose values follow the row's words in order (not given: the
// first); a frame list (not given: nullptr).
const OwnValue* OwnOf(const GraphicsSettings& settings, const Setting& row);
bool OwnGiven(const GraphicsSettings& settings, const Setting& row);
const std::string& OwnText(const GraphicsSettings& settings, const Setting& row);
template <typename Word>
Word OwnWord(const GraphicsSettings& settings, const Setting& row) {
    const OwnValue* own = OwnOf(settings, row);
    return static_cast<Word>(own == nullptr ? 0 : own->word);
}
const std::vector<FrameRange>* OwnFrames(const GraphicsSettings& settings, const Setting& row);
// A key setting's key; nullptr when it was not given.
const PcKey* OwnKey(const GraphicsSettings& settings, const Setting& row);
// A number setting's value; `otherwise` when it was not given.
long OwnNumber(const GraphicsSettings& settings, const Setting& row, long otherwise);

// The rows every binary has.
SettingRows CoreSettings();

using EnvLookup = std::function<const char*(const char*)>;

// Reads every setting of `table` through env (unset and empty mean the default), then checks
// how they combine; on the first bad one returns nothing and fills error. GLOBE_VIDEO must be
// one of `adapters` (the binary's adapter names).
std::optional<GraphicsSettings> ReadSettings(const EnvLookup& env,
                                             const std::vector<const Setting*>& table,
                                             const std::vector<std::string>& adapters,
                                             SettingError& error);

// How a message names a setting the user gave: by the option, when `option` (what the command
// line gave it as) is set, else by its variable; "--video terminal", "GLOBE_VIDEO=terminal",
// or without the value "--keys:", "GLOBE_KEYS:". The value is made printable.
std::string SettingNamed(const Setting& row, std::string_view value, bool withValue,
                         const char* option);

// The line for a bad setting, named as it was given (`optionGiven` answers which option gave
// a variable); with options on the command line it points to --help.
std::string SettingErrorText(const SettingError& error, const std::vector<const Setting*>& table,
                             const EnvLookup& optionGiven);

// The GLOBE_* variables among `given` that no row of `table` reads, each as the line that says
// so and names the nearest setting ("GLOBE_FPS is not a setting; did you mean GLOBE_PACE?": a
// row's option and its alias count as names of it too).
std::vector<std::string> UnknownSettings(const std::vector<std::string>& given,
                                         const std::vector<const Setting*>& table);

// The word of `known` nearest `word` (letters inserted, removed, changed or two swapped), if it
// is fewer than `within` edits away; "" otherwise.
std::string NearestWord(std::string_view word, const std::vector<std::string>& known,
                        std::size_t within);

std::optional<std::vector<FrameRange>> ParseFrameList(std::string_view text, std::string& error);
bool FrameListed(const std::vector<FrameRange>& frames, std::uint64_t frame);
