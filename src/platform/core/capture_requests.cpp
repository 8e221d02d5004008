// The pending PrtSc and Shift+PrtSc requests, and the file being recorded into, shared between
// the adapters that note them and the sink that serves them (capture_requests.h).
#include "capture_requests.h"

namespace {

CaptureRequests pending;
std::string recordingInto;

}  // namespace

void RequestScreenSave() {
    ++pending.saves;
}

void RequestRecordingToggle() {
    ++pending.toggles;
}

void RequestRecordingStart() {
    pending.start = true;
}

void RequestRecordingStop() {
    pending.stop = true;
}

CaptureRequests TakeCaptureRequests() {
    const CaptureRequests taken = pending;
    pending = CaptureRequests{};
    return taken;
}

int TakeScreenSaves() {
    const int saves = pending.saves;
    pending.saves = 0;
    return saves;
}

void SetRecordingInto(const std::string& name) {
    recordingInto = name;
}

const std::string& RecordingInto() {
    return recordingInto;
}
