// libFuzzer target for the parsers of outside input: key scripts, key names, frame lists and
// the whole settings table. Besides crashes and sanitizer reports it checks that every key name
// valid alone is valid, and the same key, inside a script. Run for a bounded time by make test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/key_script.h"
#include "platform/core/settings.h"

namespace {

// An adapter's and a sink's own rows, as the desktop binary has them.
enum class Way { Auto, Gpu, Cpu };
constexpr Word<Way> kWays[] = {{"auto", Way::Auto}, {"gpu", Way::Gpu}, {"cpu", Way::Cpu}};
struct Values {
    Given<Way> present;
    Given<std::string> dir;
    Given<std::vector<FrameRange>> frames;
};
const Setting kPresent{"GLOBE_PRESENT",
                       "--present",
                       false,
                       "auto|gpu|cpu",
                       "",
                       [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                           return ParseWord(v, kWays, OwnSettings<Values>(s).present, e);
                       }};
const Setting kDir{"GLOBE_SNAPSHOT_DIR",
                   "--snapshots",
                   false,
                   "DIR",
                   "",
                   [](const Setting&, std::string_view v, RunSettings& s, SettingError&) {
                       return ParseText(v, OwnSettings<Values>(s).dir);
                   }};
const Setting kFrames{"GLOBE_SNAPSHOT_FRAMES",
                      "--frames",
                      false,
                      "LIST",
                      "",
                      [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                          return ParseFrames(v, OwnSettings<Values>(s).frames, e);
                      },
                      &kDir,
                      "the folder"};
// The table of an adapter's and a sink's own rows, as the desktop binary has them.
const std::vector<const Setting*> kTable = [] {
    std::vector<const Setting*> table(CoreSettings().begin(), CoreSettings().end());
    table.insert(table.end(), {&kPresent, &kDir, &kFrames});
    return table;
}();
const std::vector<std::string> kAdapterNames = {"window", "headless"};

bool SameKey(const ScriptKey& a, const ScriptKey& b) {
    return a.isBreak == b.isBreak && a.count == b.count && a.codes[0] == b.codes[0] &&
           a.codes[1] == b.codes[1];
}

void Check(bool property) {
    if (!property) std::abort();
}

// Every name valid alone types the same key as an entry of a script, first, middle or last.
void KeyNameInScripts(std::string_view name) {
    const auto alone = ParseKeyName(name);
    if (!alone) return;
    std::string error;
    for (const std::string& script :
         {"0:" + std::string(name), "0:" + std::string(name) + ",1:esc",
          "0:a,1:" + std::string(name) + ",2:esc", "0:a,7:" + std::string(name)}) {
        const auto keys = ParseKeyScript(script, error);
        Check(keys.has_value());
        bool found = false;
        for (const ScriptKey& k : *keys) found = found || (SameKey(k, *alone) && k.frame <= 7);
        Check(found);
    }
}

// Lines NAME=VALUE as the environment.
void Settings(std::string_view text) {
    std::map<std::string, std::string> env;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos)
            env[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
        pos = end + 1;
    }
    const auto lookup = [&](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    SettingError bad;
    const auto settings = ReadSettings(lookup, kTable, kAdapterNames, bad);
    const std::string error =
        SettingErrorText(bad, kTable, [](const char*) -> const char* { return nullptr; });
    Check(settings.has_value() || !error.empty());
    // A message never carries a raw control character, and never the whole of a long value.
    for (char c : error) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    Check(error.size() < 1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    switch (data[0] % 4) {
        case 0: ParseKeyScript(text, error); break;
        case 1: KeyNameInScripts(text); break;
        case 2: ParseFrameList(text, error); break;
        case 3: Settings(text); break;
    }
    return 0;
}
