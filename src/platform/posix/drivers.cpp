// What the desktop binary carries: its adapters, in the order detection tries them, and its
// frame sinks. The graphics service and the settings read these tables.
#include "platform/adapter.h"
#include "platform/capture/recording.h"
#include "platform/capture/snapshots.h"
#include "platform/frame_sink.h"
#include "platform/sdl/window.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr AdapterEntry kAdapters[] = {
    {"window", true, ProbeWindow},
    {"headless", false, ProbeHeadless},
    {"terminal", false, ProbeTerminal},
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
