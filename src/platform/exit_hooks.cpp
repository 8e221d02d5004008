// The exit hooks of host.h, the same for every host: an ordered list, each hook run once.
// HostExit in each host runs them before the process ends.
#include <deque>

#include "host.h"

namespace {

std::deque<void (*)()> exitHooks;
bool exiting = false;

}  // namespace

void HostAddExitHook(void (*hook)()) {
    exitHooks.push_back(hook);
}

void HostRunExitHooks() {
    exiting = true;
    while (!exitHooks.empty()) {
        void (*hook)() = exitHooks.front();
        exitHooks.pop_front();  // taken off first, so a hook that exits does not run again
        hook();
    }
}

bool HostExiting() {
    return exiting;
}
