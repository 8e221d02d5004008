// xterm-style sequences: CSI with modifier parameters (1 + Shift 1, Alt 2, Ctrl 4), SS3, the
// Linux console's function keys, kitty's CSI u, UTF-8 text and the ESC prefix of Alt.
#include "platform/adapters/terminal/keys.h"

#include <charconv>
#include <optional>

#include "platform/core/cp437.h"

namespace {

constexpr char kEsc = '\033';

KeyModifier ModifierOf(int param) {
    const int bits = param > 1 ? param - 1 : 0;
    if (bits & 2) return KeyModifier::Alt;
    if (bits & 4) return KeyModifier::Ctrl;
    if (bits & 1) return KeyModifier::Shift;
    return KeyModifier::None;
}

std::optional<PcKey> Function(int n, KeyModifier modifier) {
    KeyPress press;
    press.kind = KeyPress::Kind::Function;
    press.function = n;
    press.modifier = modifier;
    return PcKeyFor(press);
}

std::optional<PcKey> Cursor(CursorKey key, KeyModifier modifier) {
    KeyPress press;
    press.kind = KeyPress::Kind::Cursor;
    press.cursor = key;
    press.modifier = modifier;
    return PcKeyFor(press);
}

// A key from the final byte of CSI/SS3: A-D, H, F and P-S.
std::optional<PcKey> FinalKey(char final, KeyModifier modifier) {
    switch (final) {
        case 'A': return Cursor(CursorKey::Up, modifier);
        case 'B': return Cursor(CursorKey::Down, modifier);
        case 'C': return Cursor(CursorKey::Right, modifier);
        case 'D': return Cursor(CursorKey::Left, modifier);
        case 'H': return Cursor(CursorKey::Home, modifier);
        case 'F': return Cursor(CursorKey::End, modifier);
        case 'P': return Function(1, modifier);
        case 'Q': return Function(2, modifier);
        case 'R': return Function(3, modifier);
        case 'S': return Function(4, modifier);
        default: return std::nullopt;
    }
}

// CSI n ~ : the editing block and the function keys by number.
std::optional<PcKey> TildeKey(int n, KeyModifier modifier) {
    switch (n) {
        case 1:
        case 7: return Cursor(CursorKey::Home, modifier);
        case 2: return Cursor(CursorKey::Insert, modifier);
        case 3: return Cursor(CursorKey::Delete, modifier);
        case 4:
        case 8: return Cursor(CursorKey::End, modifier);
        case 5: return Cursor(CursorKey::PageUp, modifier);
        case 6: return Cursor(CursorKey::PageDown, modifier);
        default: break;
    }
    static constexpr int kFunctionCodes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int f = 0; f < 12; ++f)
        if (kFunctionCodes[f] == n) return Function(f + 1, modifier);
    return std::nullopt;
}

using Action = TerminalKey::Action;

std::optional<TerminalKey> AsKey(const std::optional<PcKey>& key) {
    if (!key) return std::nullopt;
    return TerminalKey{Action::Key, *key};
}

std::optional<PcKey> Char(char c, KeyModifier modifier) {
    KeyPress press;
    press.c = c;
    press.modifier = modifier;
    return PcKeyFor(press);
}

// kitty's functional keys that the PC has, by their numbers in its keyboard protocol.
constexpr int kKittyScrollLock = 57359, kKittyNumLock = 57360, kKittyPause = 57362;
constexpr int kKittyKeypadFirst = 57399, kKittyKeypadLast = 57426;

// The keypad, from KP_0 on: its characters (with Num Lock), Enter, then its cursor block.
std::optional<PcKey> KittyKeypad(int code, KeyModifier modifier) {
    static constexpr char kText[] = "0123456789./*-+\r=,";
    const int i = code - kKittyKeypadFirst;
    if (i < static_cast<int>(sizeof kText) - 1) {
        const char c = kText[i];
        // As typed, whatever Shift does; Ctrl and Alt as with the main keys.
        const bool plain = modifier == KeyModifier::None || modifier == KeyModifier::Shift;
        return c == '\r' || !plain ? Char(c, modifier) : PcChar(static_cast<unsigned char>(c));
    }
    static constexpr CursorKey kCursor[] = {
        CursorKey::Left,   CursorKey::Right,    CursorKey::Up,   CursorKey::Down,
        CursorKey::PageUp, CursorKey::PageDown, CursorKey::Home, CursorKey::End,
        CursorKey::Insert, CursorKey::Delete};
    return Cursor(kCursor[i - (sizeof kText - 1)], modifier);
}

// CSI code ; modifiers u, kitty's keyboard protocol: `code` is a character (a letter in lower
// case) or one of its functional keys. Ctrl+C, Ctrl+\ and Ctrl+Z arrive so too, not as the
// bytes the line discipline turns into signals, so they do here what those signals do.
std::optional<TerminalKey> KittyKey(int code, KeyModifier modifier) {
    const bool ctrl = modifier == KeyModifier::Ctrl;
    switch (code) {
        case kKittyPause: return TerminalKey{ctrl ? Action::Break : Action::Hold, {}};
        case kKittyScrollLock:
            if (ctrl) return TerminalKey{Action::Break, {}};
            return std::nullopt;
        case kKittyNumLock:
            if (ctrl) return TerminalKey{Action::Hold, {}};
            return std::nullopt;
        // Enter, Tab and Backspace are themselves with Alt, as their bytes after an Esc are.
        case 9: return AsKey(modifier == KeyModifier::Shift ? PcExtended(15) : PcChar(9));
        case 13:
        case 127: {
            const char c = code == 13 ? '\r' : '\b';
            return AsKey(Char(c, modifier == KeyModifier::Alt ? KeyModifier::None : modifier));
        }
        default: break;
    }
    if (code >= kKittyKeypadFirst && code <= kKittyKeypadLast)
        return AsKey(KittyKeypad(code, modifier));
    if (code != 27 && (code < 0x20 || code >= 0x7F)) return std::nullopt;
    if (ctrl && (code == 'c' || code == '\\')) return TerminalKey{Action::Break, {}};
    if (ctrl && code == 'z') return TerminalKey{Action::Suspend, {}};
    return AsKey(Char(static_cast<char>(code), modifier));
}

std::optional<TerminalKey> Csi(std::string_view params, char final) {
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return std::nullopt;  // ? > =
    int numbers[2] = {0, 1};
    int count = 0;
    std::size_t pos = 0;
    while (pos <= params.size() && count < 2) {
        const std::size_t end = std::min(params.find(';', pos), params.size());
        int n = 0;
        std::from_chars(params.data() + pos, params.data() + end, n);
        numbers[count++] = n;
        pos = end + 1;
    }
    const KeyModifier modifier = ModifierOf(count >= 2 ? numbers[1] : 1);
    if (final == 'u') return KittyKey(numbers[0], modifier);
    if (final == '~') return AsKey(TildeKey(numbers[0], modifier));
    if (final == 'Z') return AsKey(PcExtended(15));  // Shift+Tab
    return AsKey(FinalKey(final, modifier));
}

// A plain byte: text, Enter, Tab, Backspace and the control characters the window delivers.
std::optional<PcKey> Plain(unsigned char b) {
    if (b == 0x7F || b == 0x08) return PcChar(8);
    if (b == 0x0D) return PcChar(13);
    if (b >= 1 && b <= 27) return PcChar(b);  // Tab, Ctrl+letter, Esc
    if (b == 29) return PcChar(29);           // Ctrl+]
    if (b >= 0x20 && b < 0x7F) return PcChar(b);
    return std::nullopt;
}

// Alt with the key whose byte follows the Esc.
std::optional<PcKey> AltOf(unsigned char b) {
    // The window gives Enter, Tab and Backspace their own codes whatever Alt does; Alt+Esc is
    // 0 and Esc's scan code.
    if (b == 0x1B) return PcExtended(1);
    if (b == 0x0D || b == 0x09 || b == 0x7F || b == 0x08) return Plain(b);
    KeyPress press;
    press.modifier = KeyModifier::Alt;
    if (b >= 1 && b <= 26) {
        press.c = static_cast<char>('a' + b - 1);  // Ctrl+Alt+letter: Alt wins
    } else if (b >= 0x20 && b < 0x7F) {
        press.c = static_cast<char>(b);
    } else {
        return std::nullopt;
    }
    return PcKeyFor(press);
}

void Add(const std::optional<TerminalKey>& key, std::vector<TerminalKey>& keys) {
    if (key) keys.push_back(*key);
}
void Add(const std::optional<PcKey>& key, std::vector<TerminalKey>& keys) {
    Add(AsKey(key), keys);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, double now, std::vector<TerminalKey>& keys) {
    if (bytes.empty()) return;
    if (skipping_ && now - lastBytes_ >= kAnswerStringWait) skipping_ = false;
    lastBytes_ = now;
    if (pending_.empty()) since_ = now;
    pending_.append(bytes);
    while (!pending_.empty()) {
        const std::size_t used = DecodeOne(false, keys);
        if (used == 0) break;
        pending_.erase(0, used);
        since_ = now;
    }
}

void KeyDecoder::Expire(double now, std::vector<TerminalKey>& keys) {
    while (!pending_.empty() && now >= Deadline()) {
        const std::size_t used = DecodeOne(true, keys);
        pending_.erase(0, used);
        // What follows is decoded as usual; it may wait in its turn.
        while (!pending_.empty()) {
            const std::size_t next = DecodeOne(false, keys);
            if (next == 0) break;
            pending_.erase(0, next);
        }
    }
}

std::size_t KeyDecoder::DecodeOne(bool expired, std::vector<TerminalKey>& keys) {
    const std::string_view s = pending_;
    if (skipping_) {
        const std::size_t esc = s.find('\033');
        if (esc == std::string_view::npos) return s.size();
        skipping_ = false;
        if (esc > 0) return esc;
    }
    const auto b = static_cast<unsigned char>(s[0]);
    if (b != kEsc) {
        if (b < 0x80) {
            Add(Plain(b), keys);
            return 1;
        }
        const std::size_t len = Utf8SequenceLength(b);
        if (len == 0) return 1;  // a stray byte
        if (s.size() < len) return expired ? s.size() : 0;
        if (auto code = Utf8CharToCp437(s.substr(0, len))) Add(PcChar(*code), keys);
        return len;
    }
    if (s.size() == 1) {
        if (!expired) return 0;
        Add(PcChar(27), keys);
        return 1;
    }
    const char second = s[1];
    // A sequence cut short by the wait: Alt with its second byte, the rest decoded after it.
    const auto altThenRest = [&] {
        Add(AltOf(static_cast<unsigned char>(second)), keys);
        return std::size_t{2};
    };
    if (second == '[' || second == 'O') {
        // The Linux console's F1-F5: ESC [ [ A..E.
        if (second == '[' && s.size() >= 3 && s[2] == '[') {
            if (s.size() < 4) return expired ? altThenRest() : 0;
            if (s[3] >= 'A' && s[3] <= 'E') Add(Function(s[3] - 'A' + 1, KeyModifier::None), keys);
            return 4;
        }
        std::size_t end = 2;
        if (second == '[') {
            while (end < s.size() && (static_cast<unsigned char>(s[end]) < 0x40 ||
                                      static_cast<unsigned char>(s[end]) > 0x7E))
                ++end;
        }
        if (end >= s.size()) return expired ? altThenRest() : 0;
        if (second == 'O') {
            if (s[2] == 'M') Add(PcChar(13), keys);  // keypad Enter
            Add(FinalKey(s[2], KeyModifier::None), keys);
            return 3;
        }
        Add(Csi(s.substr(2, end - 2), s[end]), keys);
        return end + 1;
    }
    if (second == '_' || second == 'P') {
        // A terminal's late answer (APC or DCS string): not a key. Alt+_ and Alt+P are still
        // keys when nothing follows them in time.
        if (s.size() == 2) return expired ? altThenRest() : 0;
        // It ends at ST (Esc \); an Esc before anything else ends it too, and is a key or a
        // sequence of its own: Esc typed after an answer that never ends still ends the run.
        for (std::size_t i = 2; i < s.size(); ++i) {
            if (s[i] != kEsc) continue;
            if (i + 1 < s.size()) return s[i + 1] == '\\' ? i + 2 : i;
            return expired ? i : 0;  // an Esc last: the start of ST, or a key
        }
        // Not ended in its wait (or too long to be an answer): dropped whole, with what follows
        // of it.
        if (!expired && s.size() <= kMaxAnswer) return 0;
        skipping_ = true;
        return s.size();
    }
    if (static_cast<unsigned char>(second) >= 0x80) {
        // Alt with a character beyond ASCII types nothing in the window either.
        Add(PcChar(27), keys);
        return 1;
    }
    if (second == kEsc) {
        // Alt+Esc, sent as Esc before the Esc; but an escape sequence after the second Esc is a
        // key of its own (Alt with a cursor key, in some terminals), after a plain Esc.
        if (s.size() == 2 && !expired) return 0;
        if (s.size() > 2 && (s[2] == '[' || s[2] == 'O')) {
            Add(PcChar(27), keys);
            return 1;
        }
        Add(PcExtended(1), keys);
        return 2;
    }
    Add(AltOf(static_cast<unsigned char>(second)), keys);
    return 2;
}
