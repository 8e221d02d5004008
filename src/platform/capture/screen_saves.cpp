// The requests are served at the frame boundary after they were noted, on the frame just
// completed; a recording started there holds that frame and every one after it until stopped.
#include "platform/capture/screen_saves.h"

#include <cstdio>

#include "platform/capture/numbered_file.h"
#include "platform/capture/png_writer.h"
#include "platform/capture/recorder.h"
#include "platform/capture/recording.h"
#include "platform/core/capture_requests.h"
#include "platform/core/host.h"
#include "platform/core/printable.h"

namespace {

class ScreenSaves final : public FrameSink {
  public:
    void FrameDone(std::uint64_t, const Framebuffer& screen) override {
        const CaptureRequests requests = TakeCaptureRequests();
        for (int i = 0; i < requests.saves; ++i) Save(screen);
        for (int i = 0; i < requests.toggles; ++i) {
            if (recorder_.Recording())
                Stop();
            else
                Start(screen);
        }
        // A failed write is reported once; the run goes on without the recording.
        if (recorder_.Recording() && !recorder_.Add(screen)) Stop();
    }

    // Held, PrtSc saves the screen held; Shift+PrtSc waits for the frames after the hold.
    void WhileHeld(const Framebuffer& screen) override {
        for (int i = 0, saves = TakeScreenSaves(); i < saves; ++i) Save(screen);
    }

    // The last frame is recorded too, unless it already was, and the file finished.
    void End(std::uint64_t framesDrawn, bool lastDone, const Framebuffer& screen) override {
        TakeCaptureRequests();  // graphics is closing: nothing left to save
        if (!recorder_.Recording()) return;
        if (framesDrawn > 0 && !lastDone) recorder_.Add(screen);
        Stop();
    }

  private:
    static void Save(const Framebuffer& screen) {
        std::string error;
        const auto name = CreateNumberedFile("globe", "png", error);
        if (!name)
            HostDiagnostic("cannot save the screen: " + error);
        else if (WritePalettePng(*name, screen, error))
            HostDiagnostic("screen saved as " + *name);
        else
            HostDiagnostic(error);
    }

    void Start(const Framebuffer& screen) {
        std::string error;
        const auto name = CreateNumberedFile("globe", "gif", error);
        if (name && !recorder_.Open(*name, error)) error = Printable(*name) + ": " + error;
        if (!name || !recorder_.Opened()) {
            HostDiagnostic("cannot record: " + error);
            return;
        }
        recorder_.Start(screen.width, screen.height, HostProcessors(), true);  // a shown run
        SetRecordingInto(*name);
        HostDiagnostic("recording into " + *name);
    }

    void Stop() {
        const std::string name = recorder_.Path();
        if (FinishRecording(recorder_) && recorder_.Frames() > 0)
            HostDiagnostic("recording saved as " + name);
        // Nothing kept: the empty file that held the name for it goes too (this run made it).
        if (recorder_.Frames() == 0) std::remove(name.c_str());
        SetRecordingInto("");
    }

    Recorder recorder_;
};

}  // namespace

FrameSink* MakeScreenSaves(const RunSettings&) {
    static ScreenSaves sink;
    return &sink;
}
