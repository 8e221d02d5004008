// Bands of six rows; per band each colour present is one pass of run-length-coded sixels.
#include "platform/adapters/terminal/sixel.h"

#include <algorithm>
#include <cstring>

#include "platform/framebuffer.h"

namespace {

void AppendNumber(int n, std::string& out) {
    char digits[12];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out += digits[--len];
}

void AppendRun(char sixel, int count, std::string& out) {
    if (count > 3) {
        out += '!';
        AppendNumber(count, out);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

}  // namespace

int SixelPercent(std::uint8_t channel) {
    return (channel * 100 + 127) / 255;
}

void SixelEncoder::Encode(const std::uint8_t* pixels, int width, int first, int last,
                          std::string& out) {
    const int height = last - first + 1;
    if (width <= 0 || height <= 0) return;
    // Pixel aspect 1:1, pixels not painted left as they are, raster size given.
    out += "\033P9;1;0q\"1;1;";
    AppendNumber(width, out);
    out += ';';
    AppendNumber(height, out);
    for (int c = 0; c < 16; ++c) {
        out += '#';
        AppendNumber(c, out);
        out += ";2;";
        AppendNumber(SixelPercent(kDefaultPalette[c].r), out);
        out += ';';
        AppendNumber(SixelPercent(kDefaultPalette[c].g), out);
        out += ';';
        AppendNumber(SixelPercent(kDefaultPalette[c].b), out);
    }
    // Black, nearly every pixel, is what no other colour paints: only lit pixels are sorted.
    masks_.assign(static_cast<std::size_t>(16) * width, 0);
    std::uint8_t* lit = masks_.data();  // colour 0's slot holds the union of the others
    for (int top = first; top <= last; top += 6) {
        if (top > first) out += '-';
        int minX[16], maxX[16];
        std::fill(minX, minX + 16, width);
        std::fill(maxX, maxX + 16, -1);
        const int bandRows = std::min(6, last - top + 1);
        const std::uint8_t full = static_cast<std::uint8_t>((1 << bandRows) - 1);
        for (int r = 0; r < bandRows; ++r) {
            const std::uint8_t bit = static_cast<std::uint8_t>(1 << r);
            const std::uint8_t* row = pixels + static_cast<std::size_t>(top + r) * width;
            for (int x = 0; x < width; ++x) {
                const int c = row[x] & 0x0F;
                if (c == 0) continue;
                masks_[static_cast<std::size_t>(c) * width + x] |= bit;
                lit[x] |= bit;
                minX[c] = std::min(minX[c], x);
                maxX[c] = std::max(maxX[c], x);
            }
        }
        for (int x = 0; x < width; ++x) lit[x] = static_cast<std::uint8_t>(full & ~lit[x]);
        minX[0] = 0;
        maxX[0] = width - 1;
        bool firstPass = true;
        for (int c = 0; c < 16; ++c) {
            if (maxX[c] < 0) continue;
            if (!firstPass) out += '$';  // back to the band's start for the next colour
            firstPass = false;
            out += '#';
            AppendNumber(c, out);
            std::uint8_t* m = masks_.data() + static_cast<std::size_t>(c) * width;
            if (minX[c] > 0) AppendRun('?', minX[c], out);
            char run = static_cast<char>(63 + m[minX[c]]);
            int count = 0;
            for (int x = minX[c]; x <= maxX[c]; ++x) {
                const char s = static_cast<char>(63 + m[x]);
                m[x] = 0;
                if (s == run) {
                    ++count;
                    continue;
                }
                AppendRun(run, count, out);
                run = s;
                count = 1;
            }
            AppendRun(run, count, out);
        }
    }
    out += "\033\\";
}
