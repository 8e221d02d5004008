// GLOBE_RECORD and GLOBE_RECORD_FRAMES as a frame sink. Listed in a binary's sink table.
#pragma once

#include "platform/frame_sink.h"

// The sink, or nullptr without GLOBE_RECORD. A file that cannot be created ends the process
// with a `globe:` line and status 2.
FrameSink* MakeRecording(const GraphicsSettings& settings);
