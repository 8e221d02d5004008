// What globe.exe carries: the window (detected on any Windows desktop) and the headless screen;
// the key-replay, snapshot and recording sinks. There is no terminal adapter on Windows.
#include "platform/adapter.h"
#include "platform/capture/recording.h"
#include "platform/capture/snapshots.h"
#include "platform/frame_sink.h"
#include "platform/sdl/window.h"

namespace {

constexpr AdapterEntry kAdapters[] = {
    {"window", true, ProbeWindow},
    {"headless", false, ProbeHeadless},
};

constexpr SinkEntry kSinks[] = {
    {"keys", MakeKeyReplay},
    {"snapshots", MakeSnapshots},
    {"recording", MakeRecording},
};

}  // namespace

std::span<const AdapterEntry> Adapters() {
    return kAdapters;
}

std::span<const SinkEntry> FrameSinks() {
    return kSinks;
}
