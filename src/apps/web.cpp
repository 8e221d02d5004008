// What the web binary carries: the canvas, detected when the page has a screen, and the
// headless screen; the key-replay sink. PNG and GIF files are not written in a page.
#include "platform/adapter.h"
#include "platform/adapters/canvas/canvas.h"
#include "platform/frame_sink.h"

namespace {

constexpr AdapterEntry kAdapters[] = {
    {"canvas", true, ProbeCanvas},
    {"headless", false, ProbeHeadless},
};

constexpr SinkEntry kSinks[] = {
    {MakeKeyReplay},
};

}  // namespace

std::span<const AdapterEntry> Adapters() {
    return kAdapters;
}

std::span<const SinkEntry> FrameSinks() {
    return kSinks;
}
