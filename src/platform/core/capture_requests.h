// PrtSc and Shift+PrtSc as requests: an adapter only notes them, as it notes the break key, and
// the screen-save sink (capture/) serves them at the next frame boundary. The sink tells back
// which file it is recording into, for an adapter that shows it (the window's title).
#pragma once

#include <string>

// Called by adapters: save the screen once (PrtSc); start or stop recording (Shift+PrtSc); or
// start, or stop, whether or not one is under way (the page's Record and its commands, which
// must not undo each other as two toggles would).
void RequestScreenSave();
void RequestRecordingToggle();
void RequestRecordingStart();
void RequestRecordingStop();

struct CaptureRequests {
    int saves = 0;    // screens to save
    int toggles = 0;  // starts and stops of the recording, in turn
    bool start = false, stop = false;
};
// Called by the screen-save sink: the requests noted since it last asked.
CaptureRequests TakeCaptureRequests();
// The screen saves alone (while the run is held, with no frame boundary to wait for).
int TakeScreenSaves();

// Called by the screen-save sink: the file being recorded into, empty when none.
void SetRecordingInto(const std::string& name);
// Called by adapters: what SetRecordingInto said last.
const std::string& RecordingInto();
