// Frames are handed over as copies of their palette indices, row after row; the page keeps the
// last one when graphics ends, so that a picture can still be saved once the run is over.
#include "platform/capture/page_captures.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/core/capture_requests.h"
#include "platform/core/pixels.h"

namespace {

bool askedAnimatedPng = false;  // the format of the recording asked for last

// clang-format off
// What each call hands over: width x height indices at `pixels`, copied out of the heap.
EM_JS(void, JsSavePicture, (const std::uint8_t* pixels, int width, int height), {
    Module.globe.savePicture(HEAPU8.slice(pixels, pixels + width * height), width, height);
});

// A recording starts or ends; it is an animated PNG or a GIF as the page asked when it started.
EM_JS(void, JsRecording, (int on, int width, int height, int animatedPng), {
    Module.globe.recording(on !== 0, width, height, animatedPng !== 0 ? "apng" : "gif");
});

EM_JS(void, JsRecordFrame, (const std::uint8_t* pixels, int size), {
    Module.globe.recordFrame(HEAPU8.slice(pixels, pixels + size));
});

EM_JS(void, JsLastScreen, (const std::uint8_t* pixels, int width, int height), {
    Module.globe.lastScreen(HEAPU8.slice(pixels, pixels + width * height), width, height);
});
// clang-format on

class PageCaptures final : public FrameSink {
  public:
    // A stop ends the recording before this frame; a start begins it with this frame, and a
    // start and a stop asked for together make a recording of this frame alone. Asking for
    // what already is changes nothing.
    void FrameDone(std::uint64_t, const Framebuffer& screen) override {
        const CaptureRequests requests = TakeCaptureRequests();
        if (requests.saves > 0) JsSavePicture(Packed(screen), screen.width, screen.height);
        if (requests.stop && recording_) Recording(false, screen);
        const bool starts = requests.start && !recording_;
        if (starts) Recording(true, screen);
        if (recording_) JsRecordFrame(Packed(screen), screen.width * screen.height);
        if (starts && requests.stop) Recording(false, screen);
    }

    // Held, Save picture gives the screen held; Record waits for the frames after the hold.
    void WhileHeld(const Framebuffer& screen) override {
        if (TakeScreenSaves() > 0) JsSavePicture(Packed(screen), screen.width, screen.height);
    }

    // The last frame is recorded too, unless it already was, and the recording ends; one asked
    // for at the end is of the last frame. The page keeps the screen as it was left.
    void End(std::uint64_t framesDrawn, bool lastDone, const Framebuffer& screen) override {
        const CaptureRequests requests = TakeCaptureRequests();
        if (framesDrawn > 0 && requests.saves > 0)
            JsSavePicture(Packed(screen), screen.width, screen.height);
        if (framesDrawn > 0 && requests.start && !recording_) {
            Recording(true, screen);
            lastDone = false;
        }
        if (recording_) {
            if (framesDrawn > 0 && !lastDone)
                JsRecordFrame(Packed(screen), screen.width * screen.height);
            Recording(false, screen);
        }
        if (framesDrawn > 0) JsLastScreen(Packed(screen), screen.width, screen.height);
    }

  private:
    void Recording(bool on, const Framebuffer& screen) {
        recording_ = on;
        if (on) animatedPng_ = askedAnimatedPng;
        JsRecording(on, screen.width, screen.height, animatedPng_ ? 1 : 0);
    }

    // The screen's rows without the padding between them.
    const std::uint8_t* Packed(const Framebuffer& screen) {
        if (screen.pitch == screen.width) return screen.pixels;
        packed_.resize(static_cast<std::size_t>(screen.width) * screen.height);
        CopyRows(screen, packed_.data());
        return packed_.data();
    }

    bool recording_ = false;
    bool animatedPng_ = false;  // the recording under way's format
    std::vector<std::uint8_t> packed_;
};

}  // namespace

// The page's buttons.
extern "C" EMSCRIPTEN_KEEPALIVE void globe_save_picture() {
    RequestScreenSave();
}

// `animatedPng`: the recording is an animated PNG, else a GIF.
extern "C" EMSCRIPTEN_KEEPALIVE void globe_record_start(int animatedPng) {
    askedAnimatedPng = animatedPng != 0;
    RequestRecordingStart();
}

extern "C" EMSCRIPTEN_KEEPALIVE void globe_record_stop() {
    RequestRecordingStop();
}

FrameSink* MakePageCaptures(const RunSettings&) {
    static PageCaptures sink;
    return &sink;
}
