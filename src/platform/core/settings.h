// The GLOBE_* settings: one row each (name, option, what its value looks like, what it means,
// its parser), a named constant that code refers to, so a mistyped name does not compile. The
// core's rows are those every binary has; adapters and sinks declare their own next to their
// probes. Values are parsed once, when the settings are read at start by StartGraphics (tests
// pass their own), and kept typed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run_settings.h"
#include "setting_row.h"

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

std::optional<std::vector<FrameRange>> ParseFrameList(std::string_view text, std::string& error);
bool FrameListed(const std::vector<FrameRange>& frames, std::uint64_t frame);
