// The GLOBE_* environment settings of the graphics service, parsed and checked.
// Called by StartGraphics once; tests call ReadSettings with their own environment.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "key_script.h"

enum class VideoChoice { Detect, Headless, Window };
enum class PaceChoice { Display, Free };

struct FrameRange {
    std::uint64_t first = 0, last = 0;
};

inline constexpr int kMaxScreenSide = 4096;

struct GraphicsSettings {
    VideoChoice video = VideoChoice::Detect;
    int width = 640, height = 480;  // headless screen size
    std::vector<ScriptKey> keys;    // GLOBE_KEYS, ordered by frame
    std::string snapshotDir;        // empty: no snapshots
    std::vector<FrameRange> snapshotFrames;
    bool fullscreen = false;
    PaceChoice pace = PaceChoice::Display;
};

using EnvLookup = std::function<const char*(const char*)>;

// Reads every setting through env; on the first bad one returns nothing and sets error to a
// message that names the variable.
std::optional<GraphicsSettings> ReadSettings(const EnvLookup& env, std::string& error);

std::optional<std::vector<FrameRange>> ParseFrameList(std::string_view text, std::string& error);
bool FrameListed(const std::vector<FrameRange>& frames, std::uint64_t frame);
