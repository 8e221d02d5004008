// Parsing of GLOBE_VIDEO, GLOBE_SIZE, GLOBE_KEYS, GLOBE_SNAPSHOT_*, GLOBE_FULLSCREEN, GLOBE_PACE.
// Called by StartGraphics through ReadSettings.
#include "settings.h"

#include <charconv>

namespace {

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

}  // namespace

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

bool FrameListed(const std::vector<FrameRange>& frames, std::uint64_t frame) {
    for (const FrameRange& r : frames)
        if (frame >= r.first && frame <= r.last) return true;
    return false;
}

std::optional<GraphicsSettings> ReadSettings(const EnvLookup& env, std::string& error) {
    GraphicsSettings s;
    auto get = [&](const char* name) -> std::optional<std::string_view> {
        const char* v = env(name);
        if (v == nullptr) return std::nullopt;
        return std::string_view(v);
    };

    if (auto video = get("GLOBE_VIDEO"); video && !video->empty()) {
        if (*video == "headless")
            s.video = VideoChoice::Headless;
        else if (*video == "window")
            s.video = VideoChoice::Window;
        else {
            error =
                "GLOBE_VIDEO=" + std::string(*video) + " is not an adapter; use headless or window";
            return std::nullopt;
        }
    }

    if (auto size = get("GLOBE_SIZE"); size && !size->empty()) {
        const std::size_t x = size->find('x');
        int w = 0, h = 0;
        if (x == std::string_view::npos || !ParseWhole(size->substr(0, x), w) ||
            !ParseWhole(size->substr(x + 1), h) || w < 1 || h < 1 || w > kMaxScreenSide ||
            h > kMaxScreenSide) {
            error = "GLOBE_SIZE=" + std::string(*size) +
                    " is not WIDTHxHEIGHT with each side from 1 to " +
                    std::to_string(kMaxScreenSide);
            return std::nullopt;
        }
        s.width = w;
        s.height = h;
    }

    if (auto keys = get("GLOBE_KEYS"); keys && !keys->empty()) {
        std::string why;
        auto parsed = ParseKeyScript(*keys, why);
        if (!parsed) {
            error = "GLOBE_KEYS: " + why;
            return std::nullopt;
        }
        s.keys = std::move(*parsed);
    }

    if (auto dir = get("GLOBE_SNAPSHOT_DIR"); dir && !dir->empty())
        s.snapshotDir = std::string(*dir);
    if (auto frames = get("GLOBE_SNAPSHOT_FRAMES"); frames && !frames->empty()) {
        if (s.snapshotDir.empty()) {
            error = "GLOBE_SNAPSHOT_FRAMES needs GLOBE_SNAPSHOT_DIR, the folder to write them to";
            return std::nullopt;
        }
        std::string why;
        auto parsed = ParseFrameList(*frames, why);
        if (!parsed) {
            error = "GLOBE_SNAPSHOT_FRAMES: " + why;
            return std::nullopt;
        }
        s.snapshotFrames = std::move(*parsed);
    }

    if (auto full = get("GLOBE_FULLSCREEN"); full && !full->empty()) {
        if (*full == "1")
            s.fullscreen = true;
        else if (*full == "0")
            s.fullscreen = false;
        else {
            error = "GLOBE_FULLSCREEN=" + std::string(*full) + " is not 0 or 1";
            return std::nullopt;
        }
    }

    if (auto pace = get("GLOBE_PACE"); pace && !pace->empty()) {
        if (*pace == "free")
            s.pace = PaceChoice::Free;
        else if (*pace == "display")
            s.pace = PaceChoice::Display;
        else {
            error = "GLOBE_PACE=" + std::string(*pace) + " is not display or free";
            return std::nullopt;
        }
    }
    return s;
}
