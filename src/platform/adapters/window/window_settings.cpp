// The window's own settings: the rows of its table and the struct they fill in.
#include "platform/adapters/window/window_settings.h"

#include <string>
#include <string_view>

#include "platform/core/monitor_setting.h"
#include "platform/core/setting_table.h"
#include "platform/core/settings.h"

namespace {

constexpr Word<PresentWay> kPresentWords[] = {
    {"auto", PresentWay::Auto}, {"gpu", PresentWay::Gpu}, {"cpu", PresentWay::Cpu}};

WindowValues& Own(RunSettings& s) {
    return OwnSettings<WindowValues>(s);
}

const std::string kFlagValue = WordsOf(kFlagWords), kPresentValue = WordsOf(kPresentWords);

}  // namespace

const Setting kFullscreen{"GLOBE_FULLSCREEN",
                          "--fullscreen",
                          true,
                          kFlagValue.c_str(),
                          "start the window in fullscreen",
                          [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                              return ParseWord(v, kFlagWords, Own(s).fullscreen, e);
                          }};
const Setting kScale{"GLOBE_SCALE",
                     "--scale",
                     false,
                     "N",
                     "open the window at N times 640x480 (resizing still refits)",
                     [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                         return ParseNumber(v, "a whole scale", 1, 16, Own(s).scale, e);
                     }};
const Setting kSaveKey{"GLOBE_SAVE_KEY",
                       "--save-key",
                       false,
                       "KEY",
                       "a key that saves the screen as PrtSc does (named as in --keys; no "
                       "longer delivered)",
                       [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                           return ParseKey(v, Own(s).saveKey, e);
                       }};
const Setting kRecordKey{"GLOBE_RECORD_KEY",
                         "--record-key",
                         false,
                         "KEY",
                         "a key that starts and stops recording as Shift+PrtSc does",
                         [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                             return ParseKey(v, Own(s).recordKey, e);
                         }};
const Setting kPresent{"GLOBE_PRESENT",
                       "--present",
                       false,
                       kPresentValue.c_str(),
                       "how the window shows frames (auto: cpu without a GPU)",
                       [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                           return ParseWord(v, kPresentWords, Own(s).present, e);
                       }};

SettingRows WindowSettings() {
    static const Setting* const kRows[] = {&kFullscreen, &kScale,   &kMonitor,
                                           &kPresent,    &kSaveKey, &kRecordKey};
    return kRows;
}
