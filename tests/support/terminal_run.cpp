// The terminal suites' shared pieces (terminal_run.h).
#include "support/terminal_run.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/core/framebuffer.h"
#include "support/reference_frame.h"

using namespace std::chrono_literals;

std::string WaitForLine(const std::string& path, double seconds) {
    std::string text;
    if (!WaitUntil(
            seconds, [&] { return !(text = ReadAll(path)).empty() && text.back() == '\n'; }, 20ms))
        return "";
    return text.substr(0, text.size() - 1);
}

std::size_t CountBraille(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xE2 &&
            (static_cast<unsigned char>(text[i + 1]) & 0xFC) == 0xA0)
            ++n;
    return n;
}

// The first pixel in reading order in one of the globe's ring colours (1 to 5, within the error
// sixel's whole percents allow). A pointer or text the compositor or terminal draws is white,
// black or grey, so it never counts, wherever it is outside the picture.
bool FirstLit(const std::vector<std::uint32_t>& rgb, int width, int& x, int& y) {
    auto ring = [](std::uint32_t c) {
        for (int i = 1; i <= 5; ++i) {
            const Rgb want = kDefaultPalette[i];
            if (std::abs(static_cast<int>(c >> 16) - want.r) <= 2 &&
                std::abs(static_cast<int>((c >> 8) & 0xFF) - want.g) <= 2 &&
                std::abs(static_cast<int>(c & 0xFF) - want.b) <= 2)
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < rgb.size(); ++i)
        if (ring(rgb[i])) {
            x = static_cast<int>(i % width);
            y = static_cast<int>(i / width);
            return true;
        }
    return false;
}

Shown MatchFrame(const std::vector<std::uint32_t>& rgb, int width, int height, long upTo,
                 int factor) {
    Shown shown;
    int cx, cy;
    if (!FirstLit(rgb, width, cx, cy)) return shown;
    for (long k = 0; k <= upTo; ++k) {
        const std::vector<std::uint8_t> ref =
            ReferenceFrame(static_cast<std::uint64_t>(k), 640, 480);
        std::size_t first = 0;
        while (first < ref.size() && ref[first] == 0) ++first;
        const int left = cx - static_cast<int>(first % 640) * factor,
                  top = cy - static_cast<int>(first / 640) * factor;
        if (left < 0 || top < 0 || left + 640 * factor > width || top + 480 * factor > height)
            continue;
        bool same = true;
        int error = 0;
        for (int y = 0; y < 480 && same; ++y)
            for (int x = 0; x < 640 && same; ++x) {
                const std::uint32_t c =
                    rgb[static_cast<std::size_t>(top + y * factor) * width + left + x * factor];
                const Rgb want = kDefaultPalette[ref[static_cast<std::size_t>(y) * 640 + x]];
                const int e = std::max({std::abs(static_cast<int>(c >> 16) - want.r),
                                        std::abs(static_cast<int>((c >> 8) & 0xFF) - want.g),
                                        std::abs(static_cast<int>(c & 0xFF) - want.b)});
                same = e <= 2;  // sixel colours are whole percent: 170 may show as 171
                error = std::max(error, e);
            }
        if (same) {
            shown.frame = k;
            shown.colourError = error;
            return shown;
        }
    }
    return shown;
}

Shown TerminalFrame(XServer& x, unsigned long w, int demo, int factor, bool once, int* at) {
    // Not held before the picture is up: held while it waits for the terminal's answers, the
    // wait would run out and the demo choose text.
    WaitUntil(kPatience, [&] {
        int width = 0, height = 0, cx = 0, cy = 0;
        std::vector<std::uint32_t> rgb;
        return x.Capture(w, width, height, rgb) && FirstLit(rgb, width, cx, cy);
    });
    return ::StillFrame(ShotsOf(x, w), {.every = 300ms, .hold = demo, .once = once},
                        [factor, at](const Screenshot& s, const StillFrameWay& way) {
                            int cy = 0;
                            if (at != nullptr) FirstLit(s.rgb, s.width, *at, cy);
                            return MatchFrame(s.rgb, s.width, s.height, way.upTo, factor);
                        });
}

int StillMisses(XServer& x, unsigned long w, int demo, int shots, std::mt19937& random,
                int* colourError) {
    int misses = 0;
    for (int i = 0; i < shots; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 300));
        const Shown shown = TerminalFrame(x, w, demo, 1, true);
        if (shown.frame < 0) ++misses;
        if (colourError != nullptr) *colourError = std::max(*colourError, shown.colourError);
    }
    return misses;
}

std::pair<int, long> Coloured(const std::vector<std::uint32_t>& rgb) {
    int count = 0;
    long where = 0;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const int r = static_cast<int>(rgb[i] >> 16), g = static_cast<int>((rgb[i] >> 8) & 0xFF),
                  b = static_cast<int>(rgb[i] & 0xFF);
        if (std::max({r, g, b}) - std::min({r, g, b}) > 60) {
            ++count;
            where += static_cast<long>(i);
        }
    }
    return {count, where};
}
