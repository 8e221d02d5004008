// A binary's settings, put together from its tables: the core's rows, then each adapter's and each
// sink's own; and how a message names one of this run's settings.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "adapter.h"
#include "frame_sink.h"
#include "run_settings.h"

// Every row once, in table order.
std::vector<const Setting*> AllSettings(std::span<const AdapterEntry> adapters,
                                        std::span<const SinkEntry> sinks);
// The values GLOBE_VIDEO takes.
std::vector<std::string> AdapterNames(std::span<const AdapterEntry> adapters);

// SettingNamed for this run's settings: by the option when the command line gave one.
std::string SettingAsGiven(const Setting& row, std::string_view value);
