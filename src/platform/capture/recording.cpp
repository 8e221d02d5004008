// The recording sink: every frame drawn (or those GLOBE_RECORD_FRAMES lists), the last one
// included however the run ends, into one animated GIF or PNG.
#include "platform/capture/recording.h"

#include "platform/core/console.h"
#include "platform/core/exit_hooks.h"
#include "platform/core/host.h"
#include "platform/core/printable.h"
#include "platform/core/setting_table.h"
#include "platform/core/settings.h"
#include "platform/core/whole_file.h"

namespace {

struct RecordingValues {
    Given<std::string> file;
    Given<std::vector<FrameRange>> frames;  // not given: every frame
};

// A file whose name says the format: .gif, .png or .apng.
bool ParseRecordFile(const Setting&, std::string_view v, RunSettings& s, SettingError& error) {
    if (RecordingCodecFor(std::string(v)) == nullptr) {
        error.why = "does not end in .gif, .png or .apng";
        return false;
    }
    return ParseText(v, OwnSettings<RecordingValues>(s).file);
}

const Setting kRecord{"GLOBE_RECORD",
                      "--record",
                      false,
                      "FILE.gif|FILE.png",
                      "record the frames as an animated GIF, or PNG at exactly 60 a second",
                      ParseRecordFile};
const Setting kFrames{"GLOBE_RECORD_FRAMES",
                      "--record-frames",
                      false,
                      "LIST",
                      "which frames to record, e.g. 0-719",
                      [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                          return ParseFrames(v, OwnSettings<RecordingValues>(s).frames, e);
                      },
                      &kRecord,
                      "the file to record into"};
const Setting* const kRows[] = {&kRecord, &kFrames};

class Recording final : public FrameSink {
  public:
    void Reset(const RunSettings& settings) {
        const RecordingValues& own = OwnSettings<RecordingValues>(settings);
        every_ = !own.frames.set;
        // Shown as it goes, the run never waits for the encoders; headless, the file is the same
        // bytes every time.
        keepPace_ = settings.video != "headless" && settings.pace == PaceChoice::Paced;
        frames_ = own.frames.value;
        frameList_ = own.frames.text;
        const std::string& path = own.file.value;
        std::string error;
        if (!ClaimOutput(path, SettingAsGiven(kRecord, path), error)) {
            HostDiagnostic(SettingAsGiven(kRecord, path) + " is also where " + error +
                           " writes: one file cannot be both");
            Halt(2);
        }
        if (!recorder_.Open(path, error)) {
            HostDiagnostic(SettingAsGiven(kRecord, path) + " cannot be written: " + error);
            Halt(2);
        }
        static bool hooked = false;
        if (!hooked) AddExitHook(NeverStarted);
        hooked = true;
    }
    void Begin(const Framebuffer& screen) override {
        recorder_.Start(screen.width, screen.height, HostProcessors(), keepPace_);
    }
    void FrameDone(std::uint64_t frame, const Framebuffer& screen) override {
        if (Listed(frame) && !recorder_.Add(screen)) Stop();
    }
    void End(std::uint64_t framesDrawn, bool lastDone, const Framebuffer& screen) override {
        if (framesDrawn > 0 && !lastDone && Listed(framesDrawn - 1)) recorder_.Add(screen);
        const bool none = recorder_.Frames() == 0;
        const bool failed = !Stop();
        if (!none || failed) return;
        // Nothing to record: no file rather than one no decoder takes, and whatever was at the
        // name is left as it was.
        const std::string path = Printable(recorder_.Path());
        if (framesDrawn == 0)
            HostDiagnostic("record: no frame was drawn: " + path + " not written");
        else if (!every_)
            HostDiagnostic(SettingAsGiven(kFrames, frameList_) + " lists none of the " +
                           std::to_string(framesDrawn) + " frames drawn: " + path + " not written");
    }

    // Graphics never started, so End never came: the file opened for the recording goes.
    static void NeverStarted();

  private:
    bool Listed(std::uint64_t frame) const { return every_ || FrameListed(frames_, frame); }
    // A failed write ends the run with status 3: a scripted recording that is not whole failed.
    bool Stop() {
        if (FinishRecording(recorder_)) return true;
        if (!Exiting()) Halt(3);
        return false;
    }

    bool every_ = true;
    bool keepPace_ = false;
    std::vector<FrameRange> frames_;
    std::string frameList_;  // as given, for the message
    Recorder recorder_;
};

Recording sink;

void Recording::NeverStarted() {
    if (!sink.recorder_.Opened()) return;
    std::string ignored;
    sink.recorder_.Finish(ignored);
    HostDiagnostic("record: graphics did not start: " + Printable(sink.recorder_.Path()) +
                   " not written");
}

}  // namespace

bool FinishRecording(Recorder& recorder) {
    // Ending on a break, within the few seconds the host gives: what the encoders have not got
    // to is written as it is, not compressed further.
    if (Exiting()) recorder.Hurry();
    std::string error;
    if (recorder.Finish(error)) return true;
    HostDiagnostic("record: " + error);
    return false;
}

FrameSink* MakeRecording(const RunSettings& settings) {
    if (!OwnSettings<RecordingValues>(settings).file.set) return nullptr;
    sink.Reset(settings);
    return &sink;
}

SettingRows RecordingSettings() {
    return kRows;
}
