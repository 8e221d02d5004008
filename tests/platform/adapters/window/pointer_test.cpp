// Unit tests of when the window hides the pointer, on a fake clock: moves and stills in a
// window, and fullscreen, where it is always hidden.
#include "platform/adapters/window/pointer.h"

#include <gtest/gtest.h>

namespace {

TEST(Pointer, HiddenOnceStillForASecondAndAlwaysInFullscreen) {
    const struct {
        const char* what;
        bool fullscreen;
        double now, lastMotion;
        bool hidden;
    } cases[] = {
        {"just moved", false, 10.0, 10.0, false},
        {"still for half a second", false, 10.5, 10.0, false},
        {"still for just under a second", false, 10.999, 10.0, false},
        {"still for a second", false, 11.0, 10.0, true},
        {"still for a minute", false, 70.0, 10.0, true},
        {"moved again after hiding", false, 70.0, 69.9, false},
        {"fullscreen, just moved", true, 10.0, 10.0, true},
        {"fullscreen, still", true, 70.0, 10.0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointerHidden(c.fullscreen, c.now, c.lastMotion), c.hidden) << c.what;
}

}  // namespace
