/*
 * Asks HostOptionGiven for the typed option first; a null answer falls back to NAME=value.
 */
#include "setting_names.h"

#include "host.h"
#include "printable.h"

std::string SettingAsGiven(const char* name, std::string_view value) {
    if (const char* option = HostOptionGiven(name))
        return std::string(option) + " " + Printable(value);
    return std::string(name) + "=" + Printable(value);
}
