// What the web binary carries: the canvas, detected when the page has a screen, and the
// headless screen; the key-replay sink and the page's Save picture and Record buttons (whose
// PNG and GIF encoders are the capture module's, web_capture.cpp, fetched when first needed).
#include "platform/adapters/canvas/canvas.h"
#include "platform/capture/page_captures.h"
#include "platform/core/adapter.h"
#include "platform/core/frame_sink.h"

namespace {

constexpr AdapterEntry kAdapters[] = {
    {"canvas", true, ProbeCanvas},
    {"headless", false, ProbeHeadless, nullptr, DescribeHeadless},
};

constexpr SinkEntry kSinks[] = {
    {MakeKeyReplay},
    {MakePageCaptures},
};

}  // namespace

std::span<const AdapterEntry> Adapters() {
    return kAdapters;
}

std::span<const SinkEntry> FrameSinks() {
    return kSinks;
}
