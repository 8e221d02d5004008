// What globe.exe (and globe.scr, the same program) carries: the screensaver when its switches
// ask for it, the window (detected on any Windows desktop) and the headless screen;
// the key-replay, snapshot, recording and screen-save sinks. There is no terminal adapter.
#include "platform/adapters/saver/saver.h"
#include "platform/adapters/window/window.h"
#include "platform/capture/recording.h"
#include "platform/capture/screen_saves.h"
#include "platform/capture/snapshots.h"
#include "platform/core/adapter.h"
#include "platform/core/frame_sink.h"

namespace {

constexpr AdapterEntry kAdapters[] = {
    // Only when /s or /p (--root or --window-id) asks for it.
    {"saver", true, ProbeSaver, SaverSettings, DescribeSaver},
    {"window", true, ProbeWindow, WindowSettings, DescribeWindow},
    {"headless", false, ProbeHeadless, nullptr, DescribeHeadless},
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
