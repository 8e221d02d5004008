// Bands of six rows: black under the band, then the colours present in as few passes as they fit.
#include "platform/adapters/terminal/sixel.h"

#include <algorithm>
#include <cstring>

#include "platform/adapters/terminal/sequences.h"
#include "platform/core/framebuffer.h"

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

// Columns from..to of one colour's masks as run-length-coded sixels; the masks are cleared for
// the next band.
void AppendSixels(std::uint8_t* masks, int from, int to, std::string& out) {
    char run = static_cast<char>(63 + masks[from]);
    int count = 0;
    for (int x = from; x <= to; ++x) {
        const char s = static_cast<char>(63 + masks[x]);
        masks[x] = 0;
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

}  // namespace

int SixelPercent(std::uint8_t channel) {
    return (channel * 100 + 127) / 255;
}

void SixelEncoder::Encode(const std::uint8_t* pixels, int width, int first, int last,
                          std::string& out) {
    const int height = last - first + 1;
    if (width <= 0 || height <= 0) return;
    // Pixel aspect 1:1, pixels not painted left as they are, raster size given.
    out += seq::kSixelStart;
    out += "\"1;1;";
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
    // Each band is first painted black whole (one short run), then each colour present paints
    // its pixels over it, from its first column to its last. Colours whose columns do not
    // overlap share a pass, so a band takes as few carriage returns and skips as it can.
    masks_.assign(static_cast<std::size_t>(16) * width, 0);
    int colour = -1;  // the colour register selected
    for (int top = first; top <= last; top += 6) {
        if (top > first) out += '-';
        const int bandRows = std::min(6, last - top + 1);
        if (colour != 0) {
            out += "#0";
            colour = 0;
        }
        AppendRun(static_cast<char>(63 + (1 << bandRows) - 1), width, out);
        int minX[16], maxX[16];
        std::fill(minX, minX + 16, width);
        std::fill(maxX, maxX + 16, -1);
        for (int r = 0; r < bandRows; ++r) {
            const std::uint8_t bit = static_cast<std::uint8_t>(1 << r);
            const std::uint8_t* row = pixels + static_cast<std::size_t>(top + r) * width;
            for (int x = 0; x < width; ++x) {
                const int c = row[x] & 0x0F;
                if (c == 0) continue;
                masks_[static_cast<std::size_t>(c) * width + x] |= bit;
                minX[c] = std::min(minX[c], x);
                maxX[c] = std::max(maxX[c], x);
            }
        }
        // The colours present, leftmost first; one slot spare, as GCC 12 wrongly warns of
        // std::sort reading past a 15-element array in the sanitizer build.
        int order[16], count = 0;
        for (int c = 1; c < 16; ++c)
            if (maxX[c] >= 0) order[count++] = c;
        std::sort(order, order + count, [&](int a, int b) { return minX[a] < minX[b]; });
        // Passes: each takes, left to right, every colour left that starts past the one before.
        for (int left = count; left > 0;) {
            out += '$';
            int x = 0;
            for (int i = 0; i < count; ++i) {
                const int c = order[i];
                if (c == 0 || minX[c] < x) continue;
                if (c != colour) {
                    out += '#';
                    AppendNumber(c, out);
                    colour = c;
                }
                AppendRun('?', minX[c] - x, out);
                AppendSixels(masks_.data() + static_cast<std::size_t>(c) * width, minX[c], maxX[c],
                             out);
                x = maxX[c] + 1;
                order[i] = 0;
                --left;
            }
        }
    }
    out += seq::kStringEnd;
}
