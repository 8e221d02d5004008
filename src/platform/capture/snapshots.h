// GLOBE_SNAPSHOT_DIR and GLOBE_SNAPSHOT_FRAMES as a frame sink. Listed in a binary's sink table.
#pragma once

#include "platform/core/frame_sink.h"
#include "platform/core/run_settings.h"

// The sink, or nullptr without GLOBE_SNAPSHOT_DIR. A folder that cannot be made or written
// ends the process with a `globe:` line and status 2.
FrameSink* MakeSnapshots(const RunSettings& settings);
SettingRows SnapshotSettings();
