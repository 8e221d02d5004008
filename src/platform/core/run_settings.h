// The settings a run was started with, typed, as adapters and sinks read them: the core's own
// members and each room's own struct. What reads and checks them, and the rows that name them,
// are settings.h.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "key_script.h"

// Paced: `fps` frames a second (60 unless a number is given); free: as fast as it goes.
enum class PaceChoice { Paced, Free };

struct FrameRange {
    std::uint64_t first = 0, last = 0;
};

inline constexpr int kMaxScreenSide = 4096;

// A setting of an adapter's or sink's own as read: whether it was given, its text as given (for
// messages that quote it) and what its row's parser made of it.
template <typename T>
struct Given {
    bool set = false;
    std::string text;
    T value{};
};

// The settings this run was started with: the core's own members, and each adapter's and sink's
// own struct in `rooms`.
struct RunSettings {
    std::string video;         // an adapter's name; empty: detect
    std::string card = "vga";  // which card detection finds: vga, ega or none
    bool customSize = false;   // GLOBE_SIZE given: the headless screen is width x height
    int width = 640, height = 480;
    PaceChoice pace = PaceChoice::Paced;
    int fps = 60;                 // frames a second when paced (GLOBE_PACE=N; otherwise 60)
    std::vector<ScriptKey> keys;  // GLOBE_KEYS, ordered by frame
    std::string keyLog;           // empty: no key log
    // Each adapter's and sink's own settings, a struct of that room's (OwnSettings).
    std::map<std::type_index, std::any> rooms;
};

// A room's own settings: its struct of typed members, as its rows filled them in (a struct
// with its defaults when none of them was given). Rows write through the first, rooms read
// through the second.
template <typename Room>
Room& OwnSettings(RunSettings& settings) {
    std::any& room = settings.rooms[std::type_index(typeid(Room))];
    if (!room.has_value()) room = Room{};
    return std::any_cast<Room&>(room);
}
template <typename Room>
const Room& OwnSettings(const RunSettings& settings) {
    static const Room defaults{};
    const auto it = settings.rooms.find(std::type_index(typeid(Room)));
    return it == settings.rooms.end() ? defaults : std::any_cast<const Room&>(it->second);
}

struct Setting;
// A table of settings: rows that live elsewhere, as named constants.
using SettingRows = std::span<const Setting* const>;
