// The settings table and its parsers. Adapter names come from the binary's adapter table.
#include "settings.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "adapter.h"
#include "modes.h"
#include "printable.h"

namespace {

// Succeeds only if the number takes up the whole text: from_chars stops at the first character it
// cannot use, so "12x" leaves `end` on the x and fails. Leading spaces, a plus sign and a number
// too large for T fail as well. Trailing junk is noticed after `value` has been written, so
// callers parse into locals and use them only on success.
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
bool Bad(const char* name, std::string_view value, const std::string& why, std::string& error) {
    error = std::string(name) + "=" + Printable(value) + " " + why;
    // Always false, so a parser can set the error and fail in one return statement.
    return false;
}

// "a, b or c"
std::string Choices(std::vector<std::string> names) {
    // Sorted so that the message does not depend on table order; `names` is a copy, so the
    // caller's list keeps its own.
    std::sort(names.begin(), names.end());
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before each name but the first: headless, terminal, window become
        // "headless, terminal or window".
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// Collects the names while searching, so the list is complete exactly when no adapter matched and
// the message needs it.
bool ParseVideo(std::string_view v, GraphicsSettings& s, std::string& error) {
    std::vector<std::string> names;
    for (const AdapterEntry& a : Adapters()) {
        if (v == a.name) {
            s.video = std::string(v);
            return true;
        }
        names.emplace_back(a.name);
    }
    return Bad("GLOBE_VIDEO", v, "is not an adapter; use " + Choices(names), error);
}

bool ParseCard(std::string_view v, GraphicsSettings& s, std::string& error) {
    // "none" is no entry of the mode table, so it is added by hand to be accepted and listed.
    std::vector<std::string> names{"none"};
    for (const ScreenMode& m : kScreenModes) names.emplace_back(m.card);
    if (std::find(names.begin(), names.end(), v) == names.end())
        return Bad("GLOBE_CARD", v, "is not a graphics card; use " + Choices(names), error);
    s.card = std::string(v);
    return true;
}

bool ParseSize(std::string_view v, GraphicsSettings& s, std::string& error) {
    const std::size_t x = v.find('x');
    int w = 0, h = 0;
    // The npos test must come first, since npos + 1 would wrap to 0. For "640x480" x is 3, giving
    // "640" and "480"; "640x480x2" fails because the second part is not a whole number.
    if (x == std::string_view::npos || !ParseWhole(v.substr(0, x), w) ||
        !ParseWhole(v.substr(x + 1), h) || w < 1 || h < 1 || w > kMaxScreenSide ||
        h > kMaxScreenSide)
        return Bad("GLOBE_SIZE", v,
                   "is not WIDTHxHEIGHT with each side from 1 to " + std::to_string(kMaxScreenSide),
                   error);
    // Written only after both sides have passed, so a refused size leaves the settings untouched.
    s.customSize = true;
    s.width = w;
    s.height = h;
    return true;
}

bool ParseKeys(std::string_view v, GraphicsSettings& s, std::string& error) {
    std::string why;
    auto parsed = ParseKeyScript(v, why);
    if (!parsed) {
        error = "GLOBE_KEYS: " + why;
        return false;
    }
    s.keys = std::move(*parsed);
    return true;
}

// Any text is accepted here; the unused error parameter keeps the signature the table expects.
bool ParseSnapshotDir(std::string_view v, GraphicsSettings& s, std::string&) {
    s.snapshotDir = std::string(v);
    return true;
}

// Shared by the snapshot and recording lists; `name` only labels the error. A good list replaces
// `frames`, a bad one leaves it as it was.
bool ParseFrames(const char* name, std::string_view v, std::vector<FrameRange>& frames,
                 std::string& error) {
    std::string why;
    auto parsed = ParseFrameList(v, why);
    if (!parsed) {
        error = std::string(name) + ": " + why;
        return false;
    }
    frames = std::move(*parsed);
    return true;
}

bool ParseSnapshotFrames(std::string_view v, GraphicsSettings& s, std::string& error) {
    return ParseFrames("GLOBE_SNAPSHOT_FRAMES", v, s.snapshotFrames, error);
}

bool ParseRecord(std::string_view v, GraphicsSettings& s, std::string&) {
    s.record = std::string(v);
    return true;
}

bool ParseRecordFrames(std::string_view v, GraphicsSettings& s, std::string& error) {
    return ParseFrames("GLOBE_RECORD_FRAMES", v, s.recordFrames, error);
}

// One of a few words: sets `field` to the word's value, else "NAME=VALUE is not a, b or c".
template <typename T, std::size_t N>
bool ParseWord(const char* name, std::string_view v, const std::pair<const char*, T> (&words)[N],
               T& field, std::string& error) {
    // Grows as the words are compared, so after a full pass without a match it names them all.
    // With four words the separators are none, comma, comma, "or": "auto, kitty, sixel or text".
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        if (v == words[i].first) {
            field = words[i].second;
            return true;
        }
        list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(words[i].first);
    }
    return Bad(name, v, "is not " + list, error);
}

bool ParseFullscreen(std::string_view v, GraphicsSettings& s, std::string& error) {
    static constexpr std::pair<const char*, bool> kWords[] = {{"0", false}, {"1", true}};
    return ParseWord("GLOBE_FULLSCREEN", v, kWords, s.fullscreen, error);
}

bool ParsePace(std::string_view v, GraphicsSettings& s, std::string& error) {
    static constexpr std::pair<const char*, PaceChoice> kWords[] = {
        {"display", PaceChoice::Display}, {"free", PaceChoice::Free}};
    return ParseWord("GLOBE_PACE", v, kWords, s.pace, error);
}

bool ParsePresent(std::string_view v, GraphicsSettings& s, std::string& error) {
    static constexpr std::pair<const char*, PresentChoice> kWords[] = {
        {"auto", PresentChoice::Auto}, {"gpu", PresentChoice::Gpu}, {"cpu", PresentChoice::Cpu}};
    return ParseWord("GLOBE_PRESENT", v, kWords, s.present, error);
}

bool ParseTerminal(std::string_view v, GraphicsSettings& s, std::string& error) {
    static constexpr std::pair<const char*, TerminalChoice> kWords[] = {
        {"auto", TerminalChoice::Auto},
        {"kitty", TerminalChoice::Kitty},
        {"sixel", TerminalChoice::Sixel},
        {"text", TerminalChoice::Text}};
    return ParseWord("GLOBE_TERMINAL", v, kWords, s.terminal, error);
}

bool ParseKeyLog(std::string_view v, GraphicsSettings& s, std::string&) {
    s.keyLog = std::string(v);
    return true;
}

// ReadSettings parses in this order, so with several bad values the first one in the table is
// reported. The help texts are plain literals: the 4096 for GLOBE_SIZE does not follow
// kMaxScreenSide, nor do the listed words follow the parsers' tables.
constexpr Setting kSettings[] = {
    {"GLOBE_VIDEO", "--video", false, "ADAPTER",
     "how the screen is shown (unset: detect a display)", ParseVideo},
    {"GLOBE_CARD", "--card", false, "vga|ega|none",
     "the graphics card detection finds (default vga)", ParseCard},
    {"GLOBE_SIZE", "--size", false, "WxH", "a custom headless screen, each side 1 to 4096",
     ParseSize},
    {"GLOBE_FULLSCREEN", "--fullscreen", true, "0|1", "start the window in fullscreen",
     ParseFullscreen},
    {"GLOBE_PACE", "--pace", false, "display|free", "60 frames a second, or unpaced", ParsePace},
    {"GLOBE_PRESENT", "--present", false, "auto|gpu|cpu",
     "how the window shows frames (auto: cpu without a GPU)", ParsePresent},
    {"GLOBE_TERMINAL", "--terminal", false, "auto|kitty|sixel|text",
     "how GLOBE_VIDEO=terminal draws (auto: ask the terminal)", ParseTerminal},
    {"GLOBE_KEYS", "--keys", false, "FRAME:KEY,...", "keys typed at the start of given frames",
     ParseKeys},
    {"GLOBE_SNAPSHOT_DIR", "--snapshots", false, "DIR", "write frames there as palette PNGs",
     ParseSnapshotDir},
    {"GLOBE_SNAPSHOT_FRAMES", "--frames", false, "LIST", "which frames to write, e.g. 0-9,90",
     ParseSnapshotFrames},
    {"GLOBE_RECORD", "--record", false, "FILE.gif", "record the frames as an animated GIF",
     ParseRecord},
    {"GLOBE_RECORD_FRAMES", "--record-frames", false, "LIST", "which frames to record, e.g. 0-719",
     ParseRecordFrames},
    {"GLOBE_KEYLOG", "--keylog", false, "FILE", "log every character read, in decimal",
     ParseKeyLog},
};

}  // namespace

std::span<const Setting> SettingsTable() {
    return kSettings;
}

// Splits at commas, then each item at its first dash. "0-9,90" gives 0 to 9, then 90 to 90. Ranges
// stay in the order given and may overlap. Empty text or a trailing comma produces an empty item,
// which is an error, so a returned list has at least one range.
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
        // A single frame is a range of one; this may run after a failed parse, as `ok` is tested
        // next.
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

// Both ends count as listed. An empty list matches no frame, so a caller that takes "no list" to
// mean something else must check for that itself.
bool FrameListed(const std::vector<FrameRange>& frames, std::uint64_t frame) {
    for (const FrameRange& r : frames)
        if (frame >= r.first && frame <= r.last) return true;
    return false;
}

// Starts from the defaults and lets each table entry overwrite its own fields. The first failure
// returns nullopt, so half-filled settings never reach the caller.
std::optional<GraphicsSettings> ReadSettings(const EnvLookup& env, std::string& error) {
    GraphicsSettings s;
    for (const Setting& setting : kSettings) {
        const char* value = env(setting.name);
        // A variable set to nothing counts as unset and keeps the default, so the parsers never
        // see an empty value.
        if (value == nullptr || *value == '\0') continue;
        if (!setting.parse(value, s, error)) return std::nullopt;
    }
    // Checks between settings wait until the whole table is read, so they do not depend on its
    // order. A list that parsed is never empty, so a non-empty one means the frames were given.
    if (!s.snapshotFrames.empty() && s.snapshotDir.empty()) {
        error = "GLOBE_SNAPSHOT_FRAMES needs GLOBE_SNAPSHOT_DIR, the folder to write them to";
        return std::nullopt;
    }
    if (!s.recordFrames.empty() && s.record.empty()) {
        error = "GLOBE_RECORD_FRAMES needs GLOBE_RECORD, the file to record into";
        return std::nullopt;
    }
    // Only "ega" conflicts: a custom size passes with the card unset, "vga" or "none".
    if (s.customSize && s.card == "ega") {
        error = "GLOBE_SIZE is a custom headless screen and cannot be combined with GLOBE_CARD=ega";
        return std::nullopt;
    }
    return s;
}
