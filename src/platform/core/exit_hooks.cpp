// The exit hooks' list and the one run of them on the way out (exit_hooks.h).
#include "exit_hooks.h"

#include <deque>

namespace {

std::deque<void (*)()> exitHooks;
bool exiting = false;

}  // namespace

void AddExitHook(void (*hook)()) {
    exitHooks.push_back(hook);
}

void RunExitHooks() {
    exiting = true;
    while (!exitHooks.empty()) {
        void (*hook)() = exitHooks.front();
        exitHooks.pop_front();  // taken off first, so a hook that exits does not run again
        hook();
    }
}

bool Exiting() {
    return exiting;
}
