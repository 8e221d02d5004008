// The page's program writes no file: its key log goes to the page, and Save picture and Record
// hand the screen to the capture worker. So its register of outputs holds nothing and no two
// outputs can share a file; the capture module, which writes files in memory, has the real one.
#include "platform/core/whole_file.h"

bool ClaimOutput(const std::string&, const std::string&, std::string&) {
    return true;
}

bool ClaimOutputFolder(const std::string&, const std::string&, const std::string&,
                       const std::string&, std::string&) {
    return true;
}

bool OutputClaimed(const std::string&) {
    return false;
}

void ForgetOutputs() {}
