// The desktop binary's composition: its adapters, in the order detection tries them, and its
// frame sinks. The graphics service reads these tables; each row brings its own settings.
#include "platform/adapters/background/background.h"
#include "platform/adapters/saver/saver.h"
#include "platform/adapters/terminal/terminal.h"
#include "platform/adapters/window/window.h"
#include "platform/capture/recording.h"
#include "platform/capture/screen_saves.h"
#include "platform/capture/snapshots.h"
#include "platform/core/adapter.h"
#include "platform/core/frame_sink.h"

namespace {

constexpr AdapterEntry kAdapters[] = {
    // Only when --root or --window-id asks for it: a screensaver's hack.
    {"saver", true, ProbeSaver, SaverSettings, DescribeSaver},
    {"window", true, ProbeWindow, WindowSettings, DescribeWindow},
    {"headless", false, ProbeHeadless, nullptr, DescribeHeadless},
    {"terminal", false, ProbeTerminal, TerminalSettings, DescribeTerminal},
    // Wayland desktops' background, under every window: only when named.
    {"background", false, ProbeBackground, BackgroundSettings, DescribeBackground},
};

constexpr SinkEntry kSinks[] = {
    {MakeKeyReplay},
    {MakeSnapshots, SnapshotSettings},
    {MakeRecording, RecordingSettings},
    {MakeScreenSaves},
};

}  // namespace

std::span<const AdapterEntry> Adapters() {
    return kAdapters;
}

std::span<const SinkEntry> FrameSinks() {
    return kSinks;
}
