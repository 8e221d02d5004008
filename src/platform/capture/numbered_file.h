// New numbered files that never overwrite anything: PREFIX-0001.EXT, PREFIX-0002.EXT, ..., for
// what PrtSc and Shift+PrtSc write.
#pragma once

#include <optional>
#include <string>

// Creates the first free name in the current folder and returns it (empty, ready to be
// written), or nothing with the reason in error.
std::optional<std::string> CreateNumberedFile(const std::string& prefix, const std::string& ext,
                                              std::string& error);
