// The GLOBE_* settings: one row each (name, option, what its value looks like, what it means,
// its parser), a named constant that code refers to, so a mistyped name does not compile. The
// core's rows are those every binary has; adapters and sinks declare their own next to their
// probes. Values are parsed once, when the settings are read at start by StartGraphics (tests
// pass their own), and kept typed.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "key_script.h"

// Paced: `fps` frames a second (60 unless a number is given); free: as fast as it goes.
enum class PaceChoice { Paced, Free };

struct FrameRange {
    std::uint64_t first = 0, last = 0;
};

inline constexpr int kMaxScreenSide = 4096;

struct Setting;

// A setting of an adapter's or sink's own as read: whether it was given, its text as given (for
// messages that quote it) and what its row's parser made of it.
template <typename T>
struct Given {
    bool set = false;
    std::string text;
    T value{};
};

// The settings this run was started with: the core's own members, and each adapter's and sink's
// own struct in `rooms`.
struct RunSettings {
    std::string video;         // an adapter's name; empty: detect
    std::string card = "vga";  // which card detection finds: vga, ega or none
    bool customSize = false;   // GLOBE_SIZE given: the headless screen is width x height
    int width = 640, height = 480;
    PaceChoice pace = PaceChoice::Paced;
    int fps = 60;                 // frames a second when paced (GLOBE_PACE=N; otherwise 60)
    std::vector<ScriptKey> keys;  // GLOBE_KEYS, ordered by frame
    std::string keyLog;           // empty: no key log
    // Each adapter's and sink's own settings, a struct of that room's (OwnSettings).
    std::map<std::type_index, std::any> rooms;
};

// A room's own settings: its struct of typed members, as its rows filled them in (a struct
// with its defaults when none of them was given). Rows write through the first, rooms read
// through the second.
template <typename Room>
Room& OwnSettings(RunSettings& settings) {
    std::any& room = settings.rooms[std::type_index(typeid(Room))];
    if (!room.has_value()) room = Room{};
    return std::any_cast<Room&>(room);
}
template <typename Room>
const Room& OwnSettings(const RunSettings& settings) {
    static const Room defaults{};
    const auto it = settings.rooms.find(std::type_index(typeid(Room)));
    return it == settings.rooms.end() ? defaults : std::any_cast<const Room&>(it->second);
}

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

// A table of settings: rows that live elsewhere, as named constants.
using SettingRows = std::span<const Setting* const>;

// The core's rows, for messages that name them.
extern const Setting kVideoSetting, kCardSetting, kSizeSetting, kPaceSetting, kKeysSetting,
    kKeyLogSetting;

// The parsers a room's rows call with the member the value goes into (into.set and into.text
// are filled in on success). A word setting's words and the values they stand for, side by
// side, in one table; the row's `value` is WordsOf(that table):
template <typename T>
struct Word {
    const char* word;
    T value;
};
template <typename T, std::size_t N>
bool ParseWord(std::string_view text, const Word<T> (&words)[N], Given<T>& into,
               SettingError& error);
// A flag's words: an option without a value means "1".
inline constexpr Word<bool> kFlagWords[] = {{"0", false}, {"1", true}};
// "a|b|c", for the row's `value`.
template <typename T, std::size_t N>
std::string WordsOf(const Word<T> (&words)[N]);
// A frame list such as 0-9,90:
bool ParseFrames(std::string_view text, Given<std::vector<FrameRange>>& into, SettingError& error);
// Any text (a path):
bool ParseText(std::string_view text, Given<std::string>& into);
// A key, named as in GLOBE_KEYS (not the break):
bool ParseKey(std::string_view text, Given<PcKey>& into, SettingError& error);
// A whole number from `least` to `most`, and what the number is ("a monitor number": "is not a
// monitor number from 1 to 64"):
bool ParseNumber(std::string_view text, const char* what, long least, long most, Given<long>& into,
                 SettingError& error);
// The line for a word that is none of `words` ("is not a, b or c").
bool NotAWord(const std::vector<std::string>& words, SettingError& error);

template <typename T, std::size_t N>
bool ParseWord(std::string_view text, const Word<T> (&words)[N], Given<T>& into,
               SettingError& error) {
    for (const Word<T>& w : words)
        if (text == w.word) {
            into = Given<T>{true, std::string(text), w.value};
            return true;
        }
    std::vector<std::string> names;
    for (const Word<T>& w : words) names.emplace_back(w.word);
    return NotAWord(names, error);
}

template <typename T, std::size_t N>
std::string WordsOf(const Word<T> (&words)[N]) {
    std::string text;
    for (const Word<T>& w : words) text += (text.empty() ? "" : "|") + std::string(w.word);
    return text;
}

// The rows every binary has.
SettingRows CoreSettings();

using EnvLookup = std::function<const char*(const char*)>;

// Reads every setting of `table` through env (unset and empty mean the default), then checks
// how they combine; on the first bad one returns nothing and fills error. GLOBE_VIDEO must be
// one of `adapters` (the binary's adapter names).
std::optional<RunSettings> ReadSettings(const EnvLookup& env,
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
// is fewer than `within` edits away; "" otherwise, and for a word of more than 64 letters.
std::string NearestWord(std::string_view word, const std::vector<std::string>& known,
                        std::size_t within);

std::optional<std::vector<FrameRange>> ParseFrameList(std::string_view text, std::string& error);
bool FrameListed(const std::vector<FrameRange>& frames, std::uint64_t frame);
