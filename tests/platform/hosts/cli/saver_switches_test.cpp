// The Windows screensaver switches: the forms Windows and users start a .scr with.
#include "platform/hosts/cli/saver_switches.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::vector<std::string> args;
    bool isScr;
    SaverSwitch what;
    std::string window;
};

TEST(SaverSwitches, ReadsEachFormWindowsUses) {
    const Case cases[] = {
        {{}, true, SaverSwitch::Configure, ""},  // "Settings" on a .scr, or a double-click
        {{}, false, SaverSwitch::None, ""},      // globe.exe alone runs the demo
        {{"/s"}, true, SaverSwitch::Run, ""},
        {{"/S"}, false, SaverSwitch::Run, ""},
        {{"-s"}, true, SaverSwitch::Run, ""},
        {{"/p", "1234"}, true, SaverSwitch::Preview, "1234"},
        {{"/P:66"}, true, SaverSwitch::Preview, "66"},
        {{"/p"}, true, SaverSwitch::None, ""},  // no window: left to the options, which refuse it
        {{"/c"}, true, SaverSwitch::Configure, ""},
        {{"/c:4242"}, true, SaverSwitch::Configure, "4242"},
        {{"/C", "99"}, true, SaverSwitch::Configure, ""},  // a window only after the colon
        {{"--fps", "30"}, true, SaverSwitch::None, ""},
        {{"/save"}, true, SaverSwitch::None, ""},
        {{"/x"}, true, SaverSwitch::None, ""},
        {{"/"}, true, SaverSwitch::None, ""},
    };
    for (const Case& c : cases) {
        const SaverCall call = ReadSaverSwitches(c.args, c.isScr);
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(call.what, c.what) << shown;
        EXPECT_EQ(call.window, c.window) << shown;
    }
}

}  // namespace
