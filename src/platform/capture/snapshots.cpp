// The snapshot sink: GLOBE_SNAPSHOT_DIR/frame-NNNNNN.png for each listed frame once it is
// completely drawn, and for the last frame drawn whatever the list.
#include "platform/capture/snapshots.h"

#include <cstdio>
#include <string>

#include "platform/capture/png_writer.h"
#include "platform/console.h"
#include "platform/exit_hooks.h"
#include "platform/host.h"
#include "platform/printable.h"
#include "platform/setting_names.h"

namespace {

constexpr Setting kSettings[] = {
    {"GLOBE_SNAPSHOT_DIR", "--snapshots", false, "DIR", "write frames there as palette PNGs",
     ParseOwnText},
    {"GLOBE_SNAPSHOT_FRAMES", "--frames", false, "LIST", "which frames to write, e.g. 0-9,90",
     ParseOwnFrames, "GLOBE_SNAPSHOT_DIR", "the folder to write them to"},
};

class Snapshots final : public FrameSink {
  public:
    void Reset(std::string dir, std::string_view frames) {
        dir_ = std::move(dir);
        std::string error;
        frames_ = frames.empty() ? std::vector<FrameRange>{} : *ParseFrameList(frames, error);
        failed_ = false;
    }
    void FrameDone(std::uint64_t frame, const Framebuffer& screen) override {
        if (FrameListed(frames_, frame)) Write(frame, screen);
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
        if (!WritePalettePng(dir_ + name, screen, error)) {
            failed_ = true;
            HostDiagnostic("snapshot: " + Printable(error, 1000));
            if (!Exiting()) Halt(3);
        }
    }

    std::string dir_;
    std::vector<FrameRange> frames_;
    bool failed_ = false;
};

}  // namespace

FrameSink* MakeSnapshots(const GraphicsSettings& settings) {
    static Snapshots sink;
    const std::string dir(OwnSetting(settings, "GLOBE_SNAPSHOT_DIR"));
    if (dir.empty()) return nullptr;
    std::string error;
    if (!HostPrepareFolder(dir, error)) {
        HostDiagnostic(SettingAsGiven("GLOBE_SNAPSHOT_DIR", dir) + " " + error);
        Halt(2);
    }
    sink.Reset(dir, OwnSetting(settings, "GLOBE_SNAPSHOT_FRAMES"));
    return &sink;
}

std::span<const Setting> SnapshotSettings() {
    return kSettings;
}
