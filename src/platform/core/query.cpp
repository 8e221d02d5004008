// A form's decoding, strict where a browser's is lenient: URLSearchParams keeps "%A" as it is
// and turns bytes that are no UTF-8 into U+FFFD; here a bad escape is an error, and the bytes
// are the value's, as an environment's would be.
#include "platform/core/query.h"

#include <algorithm>
#include <cctype>

#include "platform/core/printable.h"
#include "platform/core/settings.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// False, with the bad escape in `bad`, where a "%" is not followed by two hexadecimal digits.
bool Decode(std::string_view text, std::string& out, std::string& bad) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] != '%') {
            out += text[i];
        } else if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            bad = std::string(text.substr(i, 3));
            return false;
        }
    }
    return true;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool LooksLikeASetting(std::string_view name) {
    return Upper(name.substr(0, 6)) == "GLOBE_";
}

}  // namespace

QuerySettings ReadQuery(std::string_view query, const std::vector<const Setting*>& table) {
    QuerySettings q;
    auto isSetting = [&](std::string_view name) {
        return std::any_of(table.begin(), table.end(),
                           [&](const Setting* row) { return name == row->name; });
    };
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        const std::string_view rawName = pair.substr(0, eq);
        const std::string_view rawValue =
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        std::string name, value, bad;
        const bool decoded = Decode(rawName, name, bad) && Decode(rawValue, value, bad);
        if (!LooksLikeASetting(decoded ? name : std::string(rawName))) continue;
        if (!decoded) {
            q.error = Printable(pair) + " has a bad escape: " + Printable(bad) +
                      " is not % and two hexadecimal digits";
            return q;
        }
        if (!isSetting(name)) {
            const std::string upper = Upper(name);
            std::string line;
            if (isSetting(upper)) {
                line = Printable(name) + " is not a setting; did you mean " + upper + "?";
            } else {
                // The nearest as the desktop finds it, said of the name as it was given.
                const std::vector<std::string> lines = UnknownSettings({upper}, table);
                line = Printable(name) + (lines.empty()
                                              ? " is not a setting"
                                              : lines.front().substr(Printable(upper, 80).size()));
            }
            q.unknown.push_back(line);
            continue;
        }
        if (q.values.count(name) > 0) {
            q.error = name + " is given more than once; give it once";
            return q;
        }
        if (value.find('\0') != std::string::npos) {
            q.error = name + "=" + Printable(value) + " holds a NUL (%00), which no setting takes";
            return q;
        }
        q.values.emplace(std::move(name), std::move(value));
    }
    return q;
}
