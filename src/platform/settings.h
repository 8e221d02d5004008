// The GLOBE_* settings: one table row each (name, what its value looks like, what it means, its
// parser), read once at start by StartGraphics through the host's lookup; tests pass their own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "key_script.h"

enum class PaceChoice { Display, Free };
enum class PresentChoice { Auto, Gpu, Cpu };
enum class TerminalChoice { Auto, Kitty, Sixel, Text };

struct FrameRange {
    std::uint64_t first = 0, last = 0;
};

inline constexpr int kMaxScreenSide = 4096;

struct GraphicsSettings {
    std::string video;         // an adapter's name; empty: detect
    std::string card = "vga";  // which card detection finds: vga, ega or none
    bool customSize = false;   // GLOBE_SIZE given: the headless screen is width x height
    int width = 640, height = 480;
    std::vector<ScriptKey> keys;  // GLOBE_KEYS, ordered by frame
    std::string snapshotDir;      // empty: no snapshots
    std::vector<FrameRange> snapshotFrames;
    bool fullscreen = false;
    PaceChoice pace = PaceChoice::Display;
    PresentChoice present = PresentChoice::Auto;
    TerminalChoice terminal = TerminalChoice::Auto;  // how the terminal adapter draws
    std::string keyLog;                              // empty: no key log
    std::string record;                    // GLOBE_RECORD: the animated GIF to write; empty: none
    std::vector<FrameRange> recordFrames;  // empty: every frame
};

struct Setting {
    const char* name;     // the environment variable
    const char* option;   // the command-line option that stands for it
    bool flag;            // the option takes no value and means "1"
    const char* value;    // what a value looks like
    const char* meaning;  // one line
    // Sets its field from a non-empty value; on a bad one returns false with a message that
    // names the variable.
    bool (*parse)(std::string_view value, GraphicsSettings& settings, std::string& error);
};

std::span<const Setting> SettingsTable();

using EnvLookup = std::function<const char*(const char*)>;

// Reads every setting through env (unset and empty mean the default), then checks how they
// combine; on the first bad one returns nothing and sets error.
std::optional<GraphicsSettings> ReadSettings(const EnvLookup& env, std::string& error);

std::optional<std::vector<FrameRange>> ParseFrameList(std::string_view text, std::string& error);
bool FrameListed(const std::vector<FrameRange>& frames, std::uint64_t frame);
