// PrtSc and Shift+PrtSc, noted by an adapter (capture_requests.h), served as a frame sink: the
// screen as a new globe-NNNN.png, and recordings into new globe-NNNN.gif files. Listed in the
// sink table of a binary whose adapters note them.
#pragma once

#include "platform/core/frame_sink.h"

// Always made: it does nothing until a request comes.
FrameSink* MakeScreenSaves(const RunSettings& settings);
