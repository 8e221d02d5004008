// The page's Save picture and Record buttons as a frame sink: the buttons note requests as
// PrtSc and Shift+PrtSc do (capture_requests.h; a recording's format with its start); at the
// next frame boundary the screen's palette indices go to the capture worker
// (page/capture_worker.js), which has them encoded by the capture module
// (src/apps/web_capture.cpp) for the page to download. Listed in the web binary's sink table.
#pragma once

#include "platform/core/frame_sink.h"

// Always made: it does nothing until a button is pressed.
FrameSink* MakePageCaptures(const RunSettings& settings);
