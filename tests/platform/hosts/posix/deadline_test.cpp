// Unit tests of the deadline a break signal sets on the POSIX host, read off the process's
// alarm rather than waited for, so they hold on a machine of any speed; that the deadline ends a
// run stuck where no break is seen is the end-to-end suite's. Each runs in a child of its own,
// as a break signal stays noted for the rest of a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/core/host.h"

namespace {

TEST(BreakDeadline, TheFirstSignalGivesTheRunThreeSecondsToEnd) {
    EXPECT_EXIT(
        {
            HostStart();
            const unsigned before = alarm(0);
            raise(SIGTERM);  // noted as the break; the run goes on
            const unsigned left = alarm(0);
            _exit(before == 0 && left == 3 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BreakDeadline, ASecondSignalEndsItAtOnce) {
    EXPECT_EXIT(
        {
            HostStart();
            raise(SIGINT);
            raise(SIGTERM);
            _exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "globe: a second signal: ended at once");
}

}  // namespace
