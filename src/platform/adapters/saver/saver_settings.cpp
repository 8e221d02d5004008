// The screensaver's rows (--root, --window-id and xscreensaver's own spellings of them) and what
// they ask for; see saver_settings.h.
#include "platform/adapters/saver/saver_settings.h"

#include <charconv>
#include <string>

#include "platform/adapters/saver/saver.h"
#include "platform/core/settings.h"

namespace {

bool ParseWindowId(const Setting&, std::string_view v, RunSettings& s, SettingError& error) {
    const unsigned long id = SaverWindowOf(v);
    if (id == 0) {
        error.why = "is not a window id (decimal, or hexadecimal from 0x)";
        return false;
    }
    OwnSettings<SaverValues>(s).windowId = {true, std::string(v), id};
    return true;
}

const std::string kFlagValue = WordsOf(kFlagWords);

}  // namespace

const Setting kSaverRoot{"GLOBE_ROOT",
                         "--root",
                         true,
                         kFlagValue.c_str(),
                         "as a screensaver: fill the screen (X11: the window XSCREENSAVER_WINDOW "
                         "names, else the root window; Windows: the primary monitor)",
                         [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                             return ParseWord(v, kFlagWords, OwnSettings<SaverValues>(s).root, e);
                         }};
const Setting kSaverWindowId{"GLOBE_WINDOW_ID",
                             "--window-id",
                             false,
                             "ID",
                             "as a screensaver: draw inside this window (decimal or 0x hex)",
                             ParseWindowId};

unsigned long SaverWindowOf(std::string_view v) {
    const bool hex = v.starts_with("0x") || v.starts_with("0X");
    const std::string_view digits = hex ? v.substr(2) : v;
    unsigned long id = 0;
    auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), id, hex ? 16 : 10);
    return digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ? 0 : id;
}

bool SaverAsked(const RunSettings& settings) {
    const SaverValues& own = OwnSettings<SaverValues>(settings);
    return own.root.value || own.windowId.set;
}

std::string DescribeSaver(const RunSettings& settings) {
    if (!SaverAsked(settings))
        return "cannot start: not asked for (--root or --window-id, as a screensaver runs it)";
    return "can start: draws on the window it is given";
}

SettingRows SaverSettings() {
    static const Setting* const kRows[] = {&kSaverRoot, &kSaverWindowId};
    return kRows;
}
