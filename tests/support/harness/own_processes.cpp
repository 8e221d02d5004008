// Linked into every end-to-end test binary: after its last test, any process that a test
// started and did not end (its servers, terminals, the demo) is ended and named as a failure,
// so that a failing test cannot leave a tmux server or an Xvfb behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/harness/process.h"

namespace {

class OwnProcesses : public ::testing::Environment {
  public:
    // A failure here would not change the binary's status (GoogleTest counts failures of tests
    // only), so it ends the binary with status 1 itself, after the last environment.
    void TearDown() override {
        const std::vector<std::string> left = EndOwnProcesses();
        if (left.empty()) return;
        std::fprintf(stderr,
                     "FAILED: processes the tests started were still running (ended now): %s\n",
                     ::testing::PrintToString(left).c_str());
        std::fflush(nullptr);
        std::_Exit(1);
    }
};

// Registered before any suite's own environment (static objects of a higher priority are made
// later), so that it is torn down after them: a suite that stops its servers in its
// environment (the Wine server) has done so by then.
struct Register {
    Register() { ::testing::AddGlobalTestEnvironment(new OwnProcesses); }
};
__attribute__((init_priority(1000))) const Register registered;

}  // namespace
