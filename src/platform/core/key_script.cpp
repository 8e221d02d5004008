// GLOBE_KEYS parsing: entries, key names and their PC codes; see key_script.h for the format.
#include "key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "cp437.h"
#include "pc_keys.h"
#include "printable.h"

namespace {

ScriptKey Char(unsigned char c) {
    return {PcChar(c)};
}
ScriptKey Extended(unsigned char scan) {
    return {PcExtended(scan)};
}

std::optional<int> FunctionKeyNumber(std::string_view name) {
    if (name.size() < 2 || name[0] != 'f') return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (ec != std::errc() || end != name.data() + name.size() || n < 1 || n > 12)
        return std::nullopt;
    if (name[1] == '0') return std::nullopt;
    return n;
}

std::optional<CursorKey> CursorKeyNamed(std::string_view name) {
    struct Named {
        std::string_view name;
        CursorKey key;
    };
    static constexpr Named kNames[] = {
        {"up", CursorKey::Up},       {"down", CursorKey::Down},     {"left", CursorKey::Left},
        {"right", CursorKey::Right}, {"home", CursorKey::Home},     {"end", CursorKey::End},
        {"pgup", CursorKey::PageUp}, {"pgdn", CursorKey::PageDown}, {"ins", CursorKey::Insert},
        {"del", CursorKey::Delete},
    };
    for (const Named& n : kNames)
        if (n.name == name) return n.key;
    return std::nullopt;
}

std::optional<ScriptKey> NamedKey(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "esc") return Char(27);
    if (name == "enter") return Char(13);
    if (name == "tab") return Char(9);
    if (name == "backspace") return Char(8);
    if (name == "space") return Char(32);
    if (name == "break") {
        ScriptKey k;
        k.isBreak = true;
        return k;
    }
    if (auto n = FunctionKeyNumber(name)) return Extended(FunctionKeyScan(*n, KeyModifier::None));
    if (auto c = CursorKeyNamed(name)) return Extended(CursorKeyScan(*c, false));

    // Which modifier+key names exist: shift+, ctrl+ and alt+ with function keys; ctrl+ with the
    // cursor keys; ctrl+ and alt+ with one character. The codes come from PcKeyFor.
    struct Prefix {
        std::string_view text;
        KeyModifier modifier;
    };
    static constexpr Prefix kPrefixes[] = {
        {"shift+", KeyModifier::Shift}, {"ctrl+", KeyModifier::Ctrl}, {"alt+", KeyModifier::Alt}};
    for (const Prefix& p : kPrefixes) {
        if (!std::string_view(name).starts_with(p.text)) continue;
        const std::string_view rest = std::string_view(name).substr(p.text.size());
        KeyPress press;
        press.modifier = p.modifier;
        if (auto n = FunctionKeyNumber(rest)) {
            press.kind = KeyPress::Kind::Function;
            press.function = *n;
        } else if (auto c = CursorKeyNamed(rest); c && p.modifier == KeyModifier::Ctrl) {
            press.kind = KeyPress::Kind::Cursor;
            press.cursor = *c;
        } else if ((rest == "enter" || rest == "backspace") && p.modifier != KeyModifier::Shift) {
            press.c = rest == "enter" ? '\r' : '\b';
        } else if (rest == "esc" && p.modifier == KeyModifier::Alt) {
            press.c = 27;
        } else if (rest.size() == 1 && p.modifier != KeyModifier::Shift) {
            press.c = rest[0];
        } else {
            return std::nullopt;
        }
        if (auto key = PcKeyFor(press)) return ScriptKey{*key};
        return std::nullopt;
    }
    return std::nullopt;
}

// Where the entry after a key that starts before `from` begins: the first comma at or after
// `from` that is followed by digits and a colon; the script's end if there is none.
std::size_t EntryStart(std::string_view script, std::size_t from) {
    for (std::size_t comma = script.find(',', from); comma != std::string_view::npos;
         comma = script.find(',', comma + 1)) {
        std::size_t i = comma + 1;
        while (i < script.size() && script[i] >= '0' && script[i] <= '9') ++i;
        if (i > comma + 1 && i < script.size() && script[i] == ':') return comma;
    }
    return script.size();
}

}  // namespace

std::optional<ScriptKey> ParseKeyName(std::string_view key) {
    if (key.empty()) return std::nullopt;
    const std::size_t first = Utf8SequenceLength(static_cast<unsigned char>(key[0]));
    if (first != 0 && first == key.size()) {
        if (auto code = Utf8CharToCp437(key)) return Char(*code);
        return std::nullopt;
    }
    if (key[0] == '#' && key.size() > 1) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(key.data() + 1, key.data() + key.size(), value);
        if (ec != std::errc() || end != key.data() + key.size() || value > 255) return std::nullopt;
        return Char(static_cast<unsigned char>(value));
    }
    return NamedKey(std::string(key));
}

std::optional<std::vector<ScriptKey>> ParseKeyScript(std::string_view script, std::string& error) {
    std::vector<ScriptKey> keys;
    std::size_t pos = 0;
    while (pos < script.size()) {
        const std::size_t colon = script.find(':', pos);
        const std::size_t entryEnd = script.find(',', pos);
        if (colon == std::string_view::npos ||
            (entryEnd != std::string_view::npos && entryEnd < colon)) {
            const std::string_view bad = script.substr(
                pos, entryEnd == std::string_view::npos ? std::string_view::npos : entryEnd - pos);
            error = "entry '" + Printable(bad) + "' is not FRAME:KEY";
            return std::nullopt;
        }
        const std::string_view frameText = script.substr(pos, colon - pos);
        std::uint64_t frame = 0;
        auto [fend, fec] =
            std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
        if (frameText.empty() || fec != std::errc() ||
            fend != frameText.data() + frameText.size()) {
            error = "'" + Printable(frameText) + "' is not a frame number";
            return std::nullopt;
        }
        // The key runs to the comma that starts the next entry (a comma followed by a frame
        // number and a colon), so a key may hold commas: "3:," types a comma, "1:alt+,"
        // is Alt+comma. If that is no key, the key runs to the first comma after its first
        // character, which names what is wrong with the entry behind it.
        const std::size_t keyStart = colon + 1;
        std::size_t keyEnd = EntryStart(script, keyStart + 1);
        if (!ParseKeyName(script.substr(keyStart, keyEnd - keyStart))) {
            keyEnd = script.size();
            if (keyStart < script.size()) {
                const std::size_t afterFirst =
                    keyStart +
                    std::max<std::size_t>(
                        1, Utf8SequenceLength(static_cast<unsigned char>(script[keyStart])));
                const std::size_t comma = script.find(',', std::min(afterFirst, script.size()));
                if (comma != std::string_view::npos) keyEnd = comma;
            }
        }
        const std::string_view keyText = script.substr(keyStart, keyEnd - keyStart);
        auto key = ParseKeyName(keyText);
        if (!key) {
            error = keyText.empty() ? "entry '" + Printable(frameText) + ":' has no key"
                                    : "unknown key '" + Printable(keyText) + "'";
            return std::nullopt;
        }
        key->frame = frame;
        keys.push_back(*key);
        pos = keyEnd == script.size() ? keyEnd : keyEnd + 1;
        if (keyEnd != script.size() && pos == script.size()) {
            error = "the script ends with a comma";
            return std::nullopt;
        }
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ScriptKey& a, const ScriptKey& b) { return a.frame < b.frame; });
    return keys;
}
