// The unit tests' adapter and sink tables: headless, a "window" that never finds a display (so
// detection finds no screen on any machine), and a "fake" adapter whose reported screen a test
// sets, that notes the frames it shows and writes "<restored>" on the text screen when it puts
// the display back. The sinks are the desktop binary's but screen saves (in the WebAssembly
// build, key replay alone).
#include "platform/core/adapter.h"
#include "platform/core/frame_sink.h"
#ifndef __EMSCRIPTEN__
#include "platform/capture/recording.h"
#include "platform/capture/snapshots.h"
#endif
#include <string>

#include "platform/core/graphics.h"
#include "platform/core/host.h"
#include "support/fixtures.h"

namespace {

class Fake final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode&, const RunSettings&, int& width, int& height) override {
        width = fakeScreenWidth;
        height = fakeScreenHeight;
        return grOk;
    }
    // Every frame it is given is noted by its top-left pixel; the last one, given at the end,
    // also on the text screen, so tests can see the order. It never waits for the pace.
    bool Show(const Framebuffer& screen, const FrameChange&) override {
        fakeFramesShown.push_back(screen.pixels[0]);
        return true;
    }
    bool ShowLast(const Framebuffer& screen, const FrameChange&) override {
        fakeFramesShown.push_back(screen.pixels[0]);
        HostWriteTextScreen("<last " + std::to_string(screen.pixels[0]) + ">");
        return true;
    }
    void Wait(double) override {}
    // Shows on the text screen when the display is put back, so tests can see the order.
    void Restore() override { HostWriteTextScreen("<restored>"); }
    void Close() override {}
};

Adapter* NoDisplay(const RunSettings&) {
    return nullptr;
}

Adapter* ProbeFake(const RunSettings&) {
    static Fake fake;
    return &fake;
}

constexpr AdapterEntry kAdapters[] = {
    {"window", true, NoDisplay},
    {"headless", false, ProbeHeadless},
    {"fake", false, ProbeFake},
};

constexpr SinkEntry kSinks[] = {
    {MakeKeyReplay},
#ifndef __EMSCRIPTEN__  // the WebAssembly build has no files to write them to
    {MakeSnapshots, SnapshotSettings},
    {MakeRecording, RecordingSettings},
#endif
};

}  // namespace

int fakeScreenWidth = 640, fakeScreenHeight = 480;
std::vector<int> fakeFramesShown;

std::span<const AdapterEntry> Adapters() {
    return kAdapters;
}

std::span<const SinkEntry> FrameSinks() {
    return kSinks;
}
