// The background where the build has none (GLOBE_BACKGROUND=OFF): named, it says so and the run
// ends with status 2; --video list says the same.
#include "platform/adapters/background/background.h"
#include "platform/core/console.h"
#include "platform/core/host.h"
#include "platform/core/monitor_setting.h"

namespace {

constexpr char kWhy[] = "this build of globe has no Wayland background";

}  // namespace

Adapter* ProbeBackground(const RunSettings&) {
    HostDiagnostic(std::string("the background cannot start: ") + kWhy);
    Halt(2);
}

std::string DescribeBackground(const RunSettings&) {
    return std::string("cannot start: ") + kWhy;
}

SettingRows BackgroundSettings() {
    static const Setting* const kRows[] = {&kMonitor};
    return kRows;
}
