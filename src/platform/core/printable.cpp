// Escaping and cutting of values shown in messages.
#include "printable.h"

#include <cstdio>

#include "cp437.h"

namespace {

void Escape(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        out += hex;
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
