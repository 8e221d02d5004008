// GLOBE_RECORD and GLOBE_RECORD_FRAMES as a frame sink, and the rule for finishing a recording
// that it shares with Shift+PrtSc (screen_saves.h). Listed in a binary's sink table.
#pragma once

#include "platform/capture/recorder.h"
#include "platform/core/frame_sink.h"
#include "platform/core/run_settings.h"

// The sink, or nullptr without GLOBE_RECORD. A file that cannot be created ends the process
// with a `globe:` line and status 2; a failed write while running, with status 3.
FrameSink* MakeRecording(const RunSettings& settings);
SettingRows RecordingSettings();

// Finishes the file (at once, as packed, when the process is ending on a break); a failed write
// is reported once ("record: WHY") and gives false.
bool FinishRecording(Recorder& recorder);
