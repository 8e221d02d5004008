// Numbered file names through the host's create-if-new.
#include "platform/capture/numbered_file.h"

#include <cstdio>

#include "platform/core/host.h"
#include "platform/core/printable.h"
#include "platform/core/whole_file.h"

std::optional<std::string> CreateNumberedFile(const std::string& prefix, const std::string& ext,
                                              std::string& error) {
    for (int n = 1; n < 100000; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        const std::string name = prefix + "-" + number + "." + ext;
        if (OutputClaimed(name)) continue;  // another output of this run writes it at the end
        switch (HostCreateNewFile(name, error)) {
            case NewFile::Created: return name;
            case NewFile::Exists: continue;
            case NewFile::Failed: error = Printable(name) + ": " + error; return std::nullopt;
        }
    }
    error = "every name " + prefix + "-NNNN." + ext + " is taken";
    return std::nullopt;
}
