// Escaping and cutting of values shown in messages.
#include "printable.h"

#include <algorithm>

#include "cp437.h"

namespace {

// Written by hand rather than with snprintf, which would bring the C library's whole formatter
// (about 10 KB) into the page's program for this one use.
void Escape(std::string& out, std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
}

}  // namespace

std::string Printable(std::string_view value, std::size_t limit) {
    std::string out;
    std::size_t i = 0;
    while (i < value.size() && i < limit) {
        const auto lead = static_cast<unsigned char>(value[i]);
        std::size_t n = Utf8SequenceLength(lead);
        bool whole = n != 0 && i + n <= value.size();
        for (std::size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(value[i + k]) & 0xC0) == 0x80;
        if (!whole) n = 1;
        const std::string_view one = value.substr(i, n);
        const bool control = lead < 0x20 || lead == 0x7F ||
                             (n == 2 && lead == 0xC2 && static_cast<unsigned char>(one[1]) < 0xA0);
        if (!whole || control)
            Escape(out, one);
        else
            out.append(one);
        i += n;
    }
    if (i < value.size()) out += "... (" + std::to_string(value.size()) + " bytes)";
    return out;
}

namespace {

// The edit distance between two words: letters inserted, removed or changed, or two swapped.
std::size_t Distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::string NearestWord(std::string_view word, const std::vector<std::string>& known,
                        std::size_t within) {
    // The distance takes a table of both lengths: a name from outside (a variable's, an option
    // typed) may be as long as the command line can be, and none that long is near a setting.
    constexpr std::size_t kLongest = 64;
    if (word.size() > kLongest) return "";
    std::string nearest;
    std::size_t best = within;
    for (const std::string& k : known)
        if (const std::size_t d = Distance(word, k); d < best) {
            best = d;
            nearest = k;
        }
    return nearest;
}
