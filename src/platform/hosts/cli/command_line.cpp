// The command line, parsed with CLI11 from the binary's settings table.
#include "platform/hosts/cli/command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <deque>
#include <map>

#include "platform/host.h"
#include "platform/hosts/cli/version.h"
#include "platform/printable.h"
#include "platform/settings.h"

namespace {

struct Given {
    std::string value;
    const char* option;
};
std::map<std::string, Given, std::less<>> given;  // by environment name

void Print(const std::string& text) {
    std::string_view rest(text);
    while (!rest.empty()) {
        const ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::map<std::string, Given, std::less<>> Parse(const std::vector<std::string>& args,
                                                const std::vector<const Setting*>& table) {
    CLI::App app{
        "A classic PC graphics demo: a globe of 3,600 coloured dots, turned one degree more "
        "every frame until Esc.\nEach option stands for the environment variable in brackets "
        "and wins over it. Keys, exit statuses and files: man 6 globe.",
        "globe"};
    app.set_version_flag("--version", kVersionLine,
                         "Print the version and the source revision it was built from");
    std::deque<std::string> values;
    std::deque<bool> flags;
    struct Named {
        const Setting* setting;
        const char* name;  // the option, or its alias
        CLI::Option* option;
    };
    std::vector<Named> options;
    for (const Setting* s : table) {
        for (const char* name : {s->option, s->alias}) {
            if (name == nullptr) continue;
            const std::string what =
                name == s->option ? std::string(s->meaning) + " [" + s->name + "]"
                                  : std::string("the same as ") + s->option + " N [" + s->name + "]";
            CLI::Option* option = nullptr;
            if (s->flag) {
                flags.push_back(false);
                option = app.add_flag(name, flags.back(), what);
            } else {
                values.emplace_back();
                option = app.add_option(name, values.back(), what)
                             ->type_name(name == s->option ? s->value : "N");
            }
            options.push_back(Named{s, name, option});
        }
    }
    // The original read no command line: a word that is no option is passed over, but an
    // option that does not exist is an error.
    app.allow_extras();
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them backwards
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        Print(app.help());
        std::exit(0);
    } catch (const CLI::CallForVersion& version) {
        Print(std::string(version.what()) + "\n");
        std::exit(0);
    } catch (const CLI::ParseError& e) {
        HostDiagnostic(Printable(e.what(), 200) + " (see globe --help)");
        std::exit(2);
    }
    std::string words;
    for (const std::string& extra : app.remaining()) {
        if (extra.size() > 1 && extra[0] == '-') {
            HostDiagnostic("unknown option " + Printable(extra, 200) + " (see globe --help)");
            std::exit(2);
        }
        words += (words.empty() ? "" : " ") + Printable(extra, 200);
    }
    if (!words.empty()) HostDiagnostic("not an option, ignored: " + words);
    std::map<std::string, Given, std::less<>> found;
    std::size_t value = 0;
    for (const Named& n : options) {
        const bool isFlag = n.setting->flag;
        if (n.option->count() > 0)
            found[n.setting->name] = Given{isFlag ? "1" : values[value], n.name};
        if (!isFlag) ++value;
    }
    return found;
}

}  // namespace

void ReadCommandLine(const std::vector<std::string>& args,
                     const std::vector<const Setting*>& table) {
    if (!args.empty()) given = Parse(args, table);
}

const char* HostOptionGiven(const char* name) {
    const auto it = given.find(name);
    return it == given.end() ? nullptr : it->second.option;
}

const char* HostSetting(const char* name) {
    const auto it = given.find(name);
    if (it != given.end()) return it->second.value.c_str();
    return std::getenv(name);
}
