// The snapshot sink: GLOBE_SNAPSHOT_DIR/frame-NNNNNN.png for each listed frame once it is
// completely drawn, and for the last frame drawn whatever the list. Made by the sink table.
#include <cstdio>
#include <string>

#include "platform/capture/png_writer.h"
#include "platform/console.h"
#include "platform/frame_sink.h"
#include "platform/host.h"
#include "platform/printable.h"

namespace {

class Snapshots final : public FrameSink {
  public:
    void Reset(const GraphicsSettings& settings) {
        settings_ = &settings;
        failed_ = false;
    }
    void FrameDone(std::uint64_t frame, const Framebuffer& screen) override {
        if (FrameListed(settings_->snapshotFrames, frame)) Write(frame, screen);
    }
    // The last frame drawn is written whatever the list (again, if it was listed: same picture).
    void End(std::uint64_t framesDrawn, bool, const Framebuffer& screen) override {
        if (framesDrawn > 0) Write(framesDrawn - 1, screen);
    }

  private:
    void Write(std::uint64_t frame, const Framebuffer& screen) {
        if (failed_) return;  // reported once; the run is ending
        char name[40];
        std::snprintf(name, sizeof name, "/frame-%06llu.png",
                      static_cast<unsigned long long>(frame));
        std::string error;
        if (!WritePalettePng(settings_->snapshotDir + name, screen, error)) {
            failed_ = true;
            HostDiagnostic("snapshot: " + Printable(error, 1000));
            if (!HostExiting()) Halt(3);
        }
    }

    const GraphicsSettings* settings_ = nullptr;
    bool failed_ = false;
};

}  // namespace

FrameSink* MakeSnapshots(const GraphicsSettings& settings) {
    static Snapshots sink;
    if (settings.snapshotDir.empty()) return nullptr;
    std::string error;
    if (!HostPrepareFolder(settings.snapshotDir, error)) {
        HostDiagnostic("GLOBE_SNAPSHOT_DIR=" + Printable(settings.snapshotDir) + " " + error);
        Halt(2);
    }
    sink.Reset(settings);
    return &sink;
}
