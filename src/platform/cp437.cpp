// Code page 437 <-> UTF-8 through the C library's iconv, which carries the table.
// Called by the console service, the key script parser and the window adapter.
#include "cp437.h"

#include <iconv.h>

#include <cerrno>

namespace {

iconv_t Open(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    return cd;
}

// Runs one whole conversion; returns false if any input could not be converted.
bool Convert(iconv_t cd, std::string_view in, std::string& out) {
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view text) {
    static iconv_t cd = Open("UTF-8", "CP437");
    std::string out;
    out.reserve(text.size() + 8);
    if (!Convert(cd, text, out)) {
        // Every byte has a code page 437 character, so this only happens without iconv's table;
        // fall back to showing the ASCII part as it is.
        out.clear();
        for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
    }
    return out;
}

std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

std::optional<unsigned char> Utf8CharToCp437(std::string_view oneChar) {
    if (oneChar.empty() ||
        Utf8SequenceLength(static_cast<unsigned char>(oneChar[0])) != oneChar.size())
        return std::nullopt;
    if (oneChar.size() == 1) return static_cast<unsigned char>(oneChar[0]);
    static iconv_t cd = Open("CP437", "UTF-8");
    std::string out;
    if (!Convert(cd, oneChar, out) || out.size() != 1) return std::nullopt;
    return static_cast<unsigned char>(out[0]);
}
