// The snapshot sink: GLOBE_SNAPSHOT_DIR/frame-NNNNNN.png for each listed frame once it is
// completely drawn, and for the last frame drawn whatever the list.
#include "platform/capture/snapshots.h"

#include <cstdio>
#include <string>

#include "platform/capture/png_writer.h"
#include "platform/core/console.h"
#include "platform/core/exit_hooks.h"
#include "platform/core/host.h"
#include "platform/core/printable.h"
#include "platform/core/setting_table.h"
#include "platform/core/settings.h"
#include "platform/core/whole_file.h"

namespace {

struct SnapshotValues {
    Given<std::string> dir;
    Given<std::vector<FrameRange>> frames;  // besides the last
};

const Setting kDir{"GLOBE_SNAPSHOT_DIR",
                   "--snapshots",
                   false,
                   "DIR",
                   "write frames there as palette PNGs: the last frame, and those --frames lists",
                   [](const Setting&, std::string_view v, RunSettings& s, SettingError&) {
                       return ParseText(v, OwnSettings<SnapshotValues>(s).dir);
                   }};
const Setting kFrames{"GLOBE_SNAPSHOT_FRAMES",
                      "--frames",
                      false,
                      "LIST",
                      "which frames to write besides the last, e.g. 0-9,90 (default: none)",
                      [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                          return ParseFrames(v, OwnSettings<SnapshotValues>(s).frames, e);
                      },
                      &kDir,
                      "the folder to write them to"};
const Setting* const kRows[] = {&kDir, &kFrames};

class Snapshots final : public FrameSink {
  public:
    void Reset(std::string dir, const std::vector<FrameRange>& frames) {
        dir_ = std::move(dir);
        frames_ = frames;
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
            HostDiagnostic("snapshot: " + error);
            if (!Exiting()) Halt(3);
        }
    }

    std::string dir_;
    std::vector<FrameRange> frames_;
    bool failed_ = false;
};

}  // namespace

FrameSink* MakeSnapshots(const RunSettings& settings) {
    static Snapshots sink;
    const SnapshotValues& own = OwnSettings<SnapshotValues>(settings);
    const std::string& dir = own.dir.value;
    if (dir.empty()) return nullptr;
    std::string error;
    if (!HostPrepareFolder(dir, error)) {
        HostDiagnostic(SettingAsGiven(kDir, dir) + " " + error);
        Halt(2);
    }
    if (!ClaimOutputFolder(dir, "frame-", ".png", SettingAsGiven(kDir, dir), error)) {
        HostDiagnostic(error + " is also where " + SettingAsGiven(kDir, dir) +
                       " writes: one file cannot be both");
        Halt(2);
    }
    sink.Reset(dir, own.frames.value);
    return &sink;
}

SettingRows SnapshotSettings() {
    return kRows;
}
