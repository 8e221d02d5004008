// An end-to-end test's wait for the program's window: the window, or a failure of the test and
// the process killed at once, so a run whose window never came does not wait out its timeout.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/harness/wait.h"
#include "support/harness/x11.h"

// The window of `pid` titled `title` once it shows a picture (XServer::WaitForPicture), or with
// `picture` false as soon as it is mapped (a window larger than the screen cannot be read back);
// 0 when none came within kPatience.
inline unsigned long WindowOrEnd(XServer& server, const std::string& title, int pid,
                                 bool picture = true) {
    const unsigned long w = picture ? server.WaitForPicture(title, kPatience, pid)
                                    : server.WaitForWindow(title, kPatience, pid);
    if (w == 0) {
        ADD_FAILURE() << "no window \"" << title << "\" of process " << pid << " appeared";
        kill(pid, SIGKILL);
    }
    return w;
}
