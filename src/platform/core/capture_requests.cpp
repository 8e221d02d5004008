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

CaptureRequests TakeCaptureRequests() {
    const CaptureRequests taken = pending;
    pending = CaptureRequests{};
    return taken;
}

void SetRecordingInto(const std::string& name) {
    recordingInto = name;
}

const std::string& RecordingInto() {
    return recordingInto;
}
