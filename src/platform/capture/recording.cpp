// The recording sink: every frame drawn (or those GLOBE_RECORD_FRAMES lists), the last one
// included however the run ends, into one animated GIF. A write error ends the run with status 3.
#include "platform/capture/recording.h"

#include "platform/capture/gif_recorder.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/printable.h"

namespace {

class Recording final : public FrameSink {
  public:
    void Reset(const GraphicsSettings& settings) {
        settings_ = &settings;
        std::string error;
        if (!recorder_.Open(settings.record, error)) {
            HostDiagnostic("GLOBE_RECORD=" + Printable(settings.record) +
                           " cannot be written: " + Printable(error));
            Halt(2);
        }
    }
    void Begin(const Framebuffer& screen) override { recorder_.Start(screen.width, screen.height); }
    void FrameDone(std::uint64_t frame, const Framebuffer& screen) override {
        if (Listed(frame) && !recorder_.Add(screen)) Stop();
    }
    void End(std::uint64_t framesDrawn, bool lastDone, const Framebuffer& screen) override {
        if (framesDrawn > 0 && !lastDone && Listed(framesDrawn - 1)) recorder_.Add(screen);
        Stop();
    }

  private:
    bool Listed(std::uint64_t frame) const {
        return settings_->recordFrames.empty() || FrameListed(settings_->recordFrames, frame);
    }
    // Finishes the file; a failed write is reported once and ends the run with status 3.
    void Stop() {
        std::string error;
        if (recorder_.Finish(error)) return;
        HostDiagnostic("record: " + Printable(error, 1000));
        if (!HostExiting()) Halt(3);
    }

    const GraphicsSettings* settings_ = nullptr;
    GifRecorder recorder_;
};

}  // namespace

FrameSink* MakeRecording(const GraphicsSettings& settings) {
    static Recording sink;
    if (settings.record.empty()) return nullptr;
    sink.Reset(settings);
    return &sink;
}
