// The line `--version` prints. Defined in version.cpp, which CMake writes into the build folder
// from version.cpp.in at configure time and rewrites only when the revision changes, so a new
// revision recompiles that one small file.
#pragma once

extern const char kVersionLine[];
