// The web page's settings from its address's query, read as the desktop reads its environment:
// each setting once, by its exact name, its value decoded as a form's ("+" a space, %XX a byte).
// What the environment could never hold is refused by name rather than guessed at.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/setting_table.h"

struct QuerySettings {
    std::map<std::string, std::string, std::less<>> values;  // by setting name
    // Why the query cannot be read (a setting given twice, an escape that is not %XX, a NUL in
    // a value): the run ends with status 2 and this line. Empty if it can.
    std::string error;
    // The names that look like settings (GLOBE_..., any case) and are none, each with the
    // nearest ("GLOBE_FPS is not a setting; did you mean GLOBE_PACE?"). The run goes on.
    std::vector<std::string> unknown;
};

// `query` without its "?". Names that do not look like settings (embed, origin) are the page's
// own and are passed over.
QuerySettings ReadQuery(std::string_view query, const std::vector<const Setting*>& table);
