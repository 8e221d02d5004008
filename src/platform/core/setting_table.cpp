// A binary's whole settings table, and a setting named in messages as the user gave it
// (setting_table.h).
#include "setting_table.h"

#include <algorithm>

#include "host.h"
#include "settings.h"

std::vector<const Setting*> AllSettings(std::span<const AdapterEntry> adapters,
                                        std::span<const SinkEntry> sinks) {
    std::vector<const Setting*> table;
    auto add = [&](SettingRows rows) {
        for (const Setting* row : rows)
            if (std::find(table.begin(), table.end(), row) == table.end()) table.push_back(row);
    };
    add(CoreSettings());
    for (const AdapterEntry& a : adapters)
        if (a.settings != nullptr) add(a.settings());
    for (const SinkEntry& s : sinks)
        if (s.settings != nullptr) add(s.settings());
    return table;
}

std::string SettingAsGiven(const Setting& row, std::string_view value) {
    return SettingNamed(row, value, true, HostOptionGiven(row.name));
}

std::vector<std::string> AdapterNames(std::span<const AdapterEntry> adapters) {
    std::vector<std::string> names;
    for (const AdapterEntry& a : adapters) names.emplace_back(a.name);
    return names;
}
