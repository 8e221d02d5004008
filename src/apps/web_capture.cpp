// The page's capture module: the desktop's PNG, GIF and animated PNG writers (capture/) built for
// WebAssembly as a binary of its own, fetched only when the page first saves or records, and run
// in a worker (adapters/canvas/page/capture_worker.js), which hands it the screens the page's
// sink sent. The files are written in the module's memory file system for the worker to read
// back.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/capture/png_writer.h"
#include "platform/capture/recorder.h"
#include "platform/core/framebuffer.h"
#include "platform/core/host.h"

namespace {

constexpr const char* kPicture = "/capture.png";
// The recording's file, its name saying the format: byte for byte what GLOBE_RECORD writes.
constexpr const char* kGifRecording = "/recording.gif";
constexpr const char* kPngRecording = "/recording.png";

Recorder recorder;
int recordWidth = 0, recordHeight = 0;

}  // namespace

// The screen (width x height palette indices) as kPicture, byte for byte what PrtSc writes.
extern "C" EMSCRIPTEN_KEEPALIVE int capture_png(std::uint8_t* pixels, int width, int height) {
    std::remove(kPicture);
    std::string error;
    if (WritePalettePng(kPicture, Framebuffer{width, height, width, pixels}, error)) return 1;
    HostDiagnostic(error);
    return 0;
}

// A recording of frames this size, an animated PNG if `png` else a GIF, encoded as each is added.
extern "C" EMSCRIPTEN_KEEPALIVE int capture_record_start(int width, int height, int png) {
    std::string error;
    if (!recorder.Open(png != 0 ? kPngRecording : kGifRecording, error)) {
        HostDiagnostic("cannot record: " + error);
        return 0;
    }
    recordWidth = width;
    recordHeight = height;
    recorder.Start(width, height, 0, true);  // the page is shown as it goes
    return 1;
}

// `late`: the frame waited in the worker's queue (it fell behind the run), so it is written as
// packed rather than compressed for size, and the worker catches up.
extern "C" EMSCRIPTEN_KEEPALIVE int capture_record_frame(std::uint8_t* pixels, int late) {
    return recorder.Add(Framebuffer{recordWidth, recordHeight, recordWidth, pixels}, late != 0) ? 1
                                                                                                : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int capture_record_finish() {
    std::string error;
    if (recorder.Finish(error)) return 1;
    HostDiagnostic("record: " + error);
    return 0;
}
