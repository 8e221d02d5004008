// The core's settings table, the parsers adapters and sinks use for theirs, and the reader.
#include "settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include "modes.h"
#include "printable.h"

namespace {

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string Quoted(std::string_view s) {
    return "'" + Printable(s) + "'";
}

// "NAME=VALUE why"
bool Bad(const std::string& why, SettingError& error) {
    error.why = why;
    error.showValue = true;
    return false;
}

// "NAME: why"
bool BadPart(const std::string& why, SettingError& error) {
    error.why = why;
    error.showValue = false;
    return false;
}

// "a, b or c"
std::string Choices(std::vector<std::string> names, bool sorted = true) {
    if (sorted) std::sort(names.begin(), names.end());
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// GLOBE_VIDEO is checked against the binary's adapters once they are known (ReadSettings).
bool ParseVideo(const Setting&, std::string_view v, RunSettings& s, SettingError&) {
    s.video = std::string(v);
    return true;
}

bool ParseCard(const Setting&, std::string_view v, RunSettings& s, SettingError& error) {
    std::vector<std::string> names{"none"};
    for (const ScreenMode& m : kScreenModes) names.emplace_back(m.card);
    if (std::find(names.begin(), names.end(), v) == names.end())
        return Bad("is not a graphics card; use " + Choices(names), error);
    s.card = std::string(v);
    return true;
}

bool ParseSize(const Setting&, std::string_view v, RunSettings& s, SettingError& error) {
    const std::size_t x = v.find('x');
    int w = 0, h = 0;
    if (x == std::string_view::npos || !ParseWhole(v.substr(0, x), w) ||
        !ParseWhole(v.substr(x + 1), h) || w < 1 || h < 1 || w > kMaxScreenSide ||
        h > kMaxScreenSide)
        return Bad("is not WIDTHxHEIGHT with each side from 1 to " + std::to_string(kMaxScreenSide),
                   error);
    s.customSize = true;
    s.width = w;
    s.height = h;
    return true;
}

// display (60), free, or frames a second.
bool ParsePace(const Setting&, std::string_view v, RunSettings& s, SettingError& error) {
    int fps = 0;
    if (v == "display" || v == "free") {
        s.pace = v == "free" ? PaceChoice::Free : PaceChoice::Paced;
        s.fps = 60;
    } else if (ParseWhole(v, fps) && fps >= 1 && fps <= 1000) {
        s.pace = PaceChoice::Paced;
        s.fps = fps;
    } else if (!v.empty() &&
               std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return Bad("is not a number of frames a second from 1 to 1000", error);
    } else {
        return Bad("is not display, free or a number of frames a second from 1 to 1000", error);
    }
    return true;
}

bool ParseKeys(const Setting&, std::string_view v, RunSettings& s, SettingError& error) {
    std::string why;
    auto parsed = ParseKeyScript(v, why);
    if (!parsed) return BadPart(why, error);
    s.keys = std::move(*parsed);
    return true;
}

bool ParseKeyLog(const Setting&, std::string_view v, RunSettings& s, SettingError&) {
    s.keyLog = std::string(v);
    return true;
}

}  // namespace

const Setting kVideoSetting{"GLOBE_VIDEO",
                            "--video",
                            false,
                            "ADAPTER|list",
                            "how the screen is shown (unset: detect a display; list: what can "
                            "show it here)",
                            ParseVideo};
const Setting kCardSetting{"GLOBE_CARD",
                           "--card",
                           false,
                           "vga|ega|none",
                           "the graphics card detection finds (default vga)",
                           ParseCard};
const Setting kSizeSetting{
    "GLOBE_SIZE", "--size", false, "WxH", "a custom headless screen, each side 1 to 4096",
    ParseSize};
const Setting kPaceSetting{"GLOBE_PACE",
                           "--pace",
                           false,
                           "display|free|N",
                           "60 frames a second on a screen, unpaced, or N a second (--fps N)",
                           ParsePace,
                           nullptr,
                           nullptr,
                           "--fps"};
const Setting kKeysSetting{
    "GLOBE_KEYS", "--keys", false, "FRAME:KEY,...", "keys typed at the start of given frames",
    ParseKeys};
const Setting kKeyLogSetting{
    "GLOBE_KEYLOG", "--keylog", false, "FILE", "log every character read, in decimal", ParseKeyLog};

bool NotAWord(const std::vector<std::string>& words, SettingError& error) {
    return Bad("is not " + Choices(words, false), error);
}

bool ParseFrames(std::string_view v, Given<std::vector<FrameRange>>& into, SettingError& error) {
    std::string why;
    auto frames = ParseFrameList(v, why);
    if (!frames) return BadPart(why, error);
    into = {true, std::string(v), std::move(*frames)};
    return true;
}

bool ParseText(std::string_view v, Given<std::string>& into) {
    into = {true, std::string(v), std::string(v)};
    return true;
}

bool ParseNumber(std::string_view v, const char* what, long least, long most, Given<long>& into,
                 SettingError& error) {
    long n = 0;
    if (!ParseWhole(v, n) || n < least || n > most)
        return Bad(std::string("is not ") + what + " from " + std::to_string(least) + " to " +
                       std::to_string(most),
                   error);
    into = {true, std::string(v), n};
    return true;
}

bool ParseKey(std::string_view v, Given<PcKey>& into, SettingError& error) {
    const auto key = ParseKeyName(v);
    if (!key || key->isBreak) return Bad("is not a key name as in GLOBE_KEYS", error);
    into = {true, std::string(v), *key};
    return true;
}

SettingRows CoreSettings() {
    static const Setting* const kRows[] = {&kVideoSetting, &kCardSetting, &kSizeSetting,
                                           &kPaceSetting,  &kKeysSetting, &kKeyLogSetting};
    return kRows;
}

namespace {

// "--record-frames" as a variable's name: "GLOBE_RECORD_FRAMES"; "" for no option.
std::string VariableOf(const char* option) {
    if (option == nullptr || std::string_view(option).rfind("--", 0) != 0) return "";
    std::string name = "GLOBE_";
    for (const char* c = option + 2; *c != '\0'; ++c)
        name += *c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return name;
}

}  // namespace

std::vector<std::string> UnknownSettings(const std::vector<std::string>& given,
                                         const std::vector<const Setting*>& table) {
    std::vector<std::string> names, lines;
    std::vector<const Setting*> rowOf;  // the row each of names stands for
    for (const Setting* row : table)
        for (const std::string& name :
             {std::string(row->name), VariableOf(row->option), VariableOf(row->alias)}) {
            if (name.empty()) continue;
            names.push_back(name);
            rowOf.push_back(row);
        }
    for (const std::string& name : given) {
        if (name.rfind("GLOBE_", 0) != 0) continue;
        if (std::any_of(table.begin(), table.end(),
                        [&](const Setting* r) { return name == r->name; }))
            continue;
        std::string line = Printable(name, 80) + " is not a setting";
        const auto at =
            std::find(names.begin(), names.end(), NearestWord(name, names, std::string::npos));
        if (at != names.end())
            line += std::string("; did you mean ") + rowOf[at - names.begin()]->name + "?";
        lines.push_back(line);
    }
    return lines;
}

std::optional<std::vector<FrameRange>> ParseFrameList(std::string_view text, std::string& error) {
    std::vector<FrameRange> frames;
    std::size_t pos = 0;
    while (true) {
        const std::size_t comma = text.find(',', pos);
        const std::string_view item =
            text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos);
        FrameRange range;
        const std::size_t dash = item.find('-');
        bool ok = dash == std::string_view::npos
                      ? ParseWhole(item, range.first)
                      : ParseWhole(item.substr(0, dash), range.first) &&
                            ParseWhole(item.substr(dash + 1), range.last);
        if (dash == std::string_view::npos) range.last = range.first;
        if (!ok || range.last < range.first) {
            error = Quoted(item) + " is not a frame number or a range FIRST-LAST";
            return std::nullopt;
        }
        frames.push_back(range);
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return frames;
}

bool FrameListed(const std::vector<FrameRange>& frames, std::uint64_t frame) {
    for (const FrameRange& r : frames)
        if (frame >= r.first && frame <= r.last) return true;
    return false;
}

std::optional<RunSettings> ReadSettings(const EnvLookup& env,
                                        const std::vector<const Setting*>& table,
                                        const std::vector<std::string>& adapters,
                                        SettingError& error) {
    RunSettings s;
    auto set = [&](const Setting* row) {
        const char* value = env(row->name);
        return value != nullptr && *value != '\0';
    };
    for (const Setting* row : table) {
        if (!set(row)) continue;
        const char* value = env(row->name);
        error = SettingError{row, value, "", true};
        if (!row->parse(*row, value, s, error)) return std::nullopt;
    }
    if (!s.video.empty() && s.video != "list" &&
        std::find(adapters.begin(), adapters.end(), s.video) == adapters.end()) {
        error = SettingError{&kVideoSetting, s.video, "", true};
        Bad("is not an adapter; use " + Choices(adapters), error);
        return std::nullopt;
    }
    for (const Setting* row : table) {
        if (row->needs == nullptr || !set(row) || set(row->needs)) continue;
        error = SettingError{row, "", row->needsWhat, false, row->needs};
        return std::nullopt;
    }
    if (s.customSize && s.card == "ega") {
        error = SettingError{&kSizeSetting, "",
                             "is a custom headless screen and cannot be combined with", false};
        error.with = &kCardSetting;
        error.withValue = "ega";
        return std::nullopt;
    }
    error = SettingError{};
    return s;
}

std::string SettingNamed(const Setting& row, std::string_view value, bool withValue,
                         const char* option) {
    if (option != nullptr) return option + (withValue ? " " + Printable(value) : ":");
    return row.name + (withValue ? "=" + Printable(value) : ":");
}

std::string SettingErrorText(const SettingError& error, const std::vector<const Setting*>& table,
                             const EnvLookup& optionGiven) {
    const bool anyOption = std::any_of(table.begin(), table.end(), [&](const Setting* row) {
        return optionGiven(row->name) != nullptr;
    });
    const char* option = error.setting != nullptr ? optionGiven(error.setting->name) : nullptr;
    std::string text;
    if (error.setting == nullptr)
        text = error.why;
    else if (error.with != nullptr)  // "--size is ... combined with --card ega"
        text = std::string(option != nullptr ? option : error.setting->name) + " " + error.why +
               " " +
               SettingNamed(*error.with, error.withValue, true, optionGiven(error.with->name));
    else if (error.needs != nullptr)  // the other named the way this one was given
        text = std::string(option != nullptr ? option : error.setting->name) + " needs " +
               (option != nullptr ? error.needs->option : error.needs->name) + ", " + error.why;
    else
        text = SettingNamed(*error.setting, error.value, error.showValue, option) + " " + error.why;
    return anyOption ? text + " (see globe --help)" : text;
}
