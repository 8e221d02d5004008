// The command line, parsed with CLI11 from the binary's settings table.
#include "platform/hosts/cli/command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/printable.h"
#include "platform/core/setting_row.h"
#include "platform/hosts/cli/version.h"

namespace {

struct Given {
    std::string value;
    const char* option;
};
std::map<std::string, Given, std::less<>> given;  // by environment name

// False, with errno, if standard output did not take it all (a full disk, /dev/full).
bool Print(const std::string& text) {
    std::string_view rest(text);
    while (!rest.empty()) {
        const ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Standard output did not take what was printed: a line and status 3; but a reader that has
// gone (`globe --help | head -1`) ends the process quietly, as it ends the shell's own tools.
[[noreturn]] void PrintFailed() {
#ifdef SIGPIPE
    if (errno == EPIPE) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
#endif
    HostDiagnostic(std::string("cannot write to standard output: ") + std::strerror(errno));
    std::exit(3);
}

// --help and --version: the text, then status 0.
[[noreturn]] void Answer(const std::string& text) {
    if (!Print(text)) PrintFailed();
    std::exit(0);
}

// `text` wrapped at 80 columns, each line indented by `indent` spaces.
std::string Wrapped(std::string_view text, std::size_t indent) {
    constexpr std::size_t kColumns = 80;
    std::string out, line(indent, ' ');
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::string_view word =
            text.substr(at, space == std::string_view::npos ? text.npos : space - at);
        at = space == std::string_view::npos ? text.size() : space + 1;
        if (line.size() > indent && line.size() + 1 + word.size() > kColumns) {
            out += line + "\n";
            line.assign(indent, ' ');
        }
        if (line.size() > indent) line += ' ';
        line += word;
    }
    return out + line + "\n";
}

#ifdef _WIN32
constexpr char kMore[] = "Keys, exit statuses and files: README.txt beside globe.exe.";
#else
constexpr char kMore[] = "Keys, exit statuses and files: man 6 globe.";
#endif

// --help, within 80 columns: each option on a line of its own, what it does wrapped under it.
std::string Help(const std::vector<const Setting*>& table) {
    std::string text = "Usage: globe [OPTION]...\n";
    text += Wrapped(
        "A classic PC graphics demo: a globe of 3,600 coloured dots, turned one degree more every "
        "frame until Esc. Each option stands for the environment variable in brackets and wins "
        "over it.",
        0);
    text += "Over SSH or on a console: globe --video terminal\n";
    text += "What can show the screen here: globe --video list\n";
    text += Wrapped(kMore, 0) + "\nOptions:\n";
    for (const Setting* s : table) {
        text += "  " + std::string(s->option) + (s->flag ? "" : std::string(" ") + s->value) + "\n";
        text += Wrapped(std::string(s->meaning) + " [" + s->name + "]", 6);
        if (s->alias != nullptr) {
            text += "  " + std::string(s->alias) + " N\n";
            text += Wrapped(std::string("the same as ") + s->option + " N", 6);
        }
    }
    text += "  --help\n" + Wrapped("print this and exit", 6);
    text +=
        "  --version\n" + Wrapped("print the version and the source revision it was built from", 6);
    return text;
}

// "unknown option --vidoe; did you mean --video?": the nearest of `known`, if it is near.
std::string Unknown(std::string_view typed, const std::vector<std::string>& known) {
    const std::string_view name = typed.substr(0, typed.find('='));
    const std::string nearest = NearestWord(name, known, 3);  // at most two edits away
    std::string text = "unknown option " + Printable(name, 200);
    if (!nearest.empty()) text += "; did you mean " + nearest + "?";
    return text + " (see globe --help)";
}

std::map<std::string, Given, std::less<>> Parse(const std::vector<std::string>& args,
                                                const std::vector<const Setting*>& table) {
    CLI::App app{"", "globe"};
    app.set_version_flag("--version", kVersionLine);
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
            // --help is Help's own text: CLI11 only parses.
            CLI::Option* option = nullptr;
            if (s->flag) {
                flags.push_back(false);
                option = app.add_flag(name, flags.back());
            } else {
                values.emplace_back();
                option = app.add_option(name, values.back());
            }
            options.push_back(Named{s, name, option});
        }
    }
    // The original read no command line: a word that is no option is passed over, but an
    // option that does not exist is an error.
    app.allow_extras();
    // An option given twice (or with its alias) is refused in our words, not CLI11's.
    std::map<const Setting*, const char*> seen;
    for (const std::string& arg : args) {
        if (arg == "--") break;
        const std::string name = arg.substr(0, arg.find('='));
        for (const Named& n : options) {
            if (name != n.name) continue;
            if (const auto [at, first] = seen.emplace(n.setting, n.name); !first) {
                HostDiagnostic(Printable(name, 200) +
                               (name == at->second
                                    ? " is given more than once"
                                    : " and " + std::string(at->second) + " are one setting") +
                               "; give it once (see globe --help)");
                std::exit(2);
            }
        }
    }
    // An option that takes a value, given none (or an empty one after "="): say what it looks
    // like.
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        const bool last = i + 1 == args.size() || args[i + 1].rfind("--", 0) == 0;
        for (const Named& n : options) {
            if (n.setting->flag) continue;
            if (args[i] != std::string(n.name) + "=" && (args[i] != n.name || !last)) continue;
            const std::string shape = n.name == n.setting->alias ? "N" : n.setting->value;
            HostDiagnostic(std::string(n.name) + " needs a value: " + n.name + " " + shape +
                           " (see globe --help)");
            std::exit(2);
        }
    }
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them backwards
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        Answer(Help(table));
    } catch (const CLI::CallForVersion& version) {
        Answer(std::string(version.what()) + "\n");
    } catch (const CLI::ParseError& e) {
        HostDiagnostic(Printable(e.what(), 200) + " (see globe --help)");
        std::exit(2);
    }
    // Given an empty value (--card "", --keylog=): as good as none, which would pass unnoticed
    // as the setting left out. (An empty variable of the environment is one left unset.)
    for (const Named& n : options) {
        if (n.setting->flag || n.option->count() == 0) continue;
        for (const std::string& value : n.option->results()) {
            if (!value.empty()) continue;
            const std::string shape = n.name == n.setting->alias ? "N" : n.setting->value;
            HostDiagnostic(std::string(n.name) + " needs a value: " + n.name + " " + shape +
                           " (see globe --help)");
            std::exit(2);
        }
    }
    std::string words;
    bool ended = false;  // past "--": what follows is no option
    for (const std::string& extra : app.remaining()) {
        if (extra == "--" && !ended) {
            ended = true;
            continue;
        }
        if (!ended && extra.size() > 1 && extra[0] == '-') {
            std::vector<std::string> known = {"--help", "--version"};
            for (const Named& n : options) known.emplace_back(n.name);
            HostDiagnostic(Unknown(extra, known));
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
    if (args.empty()) return;
    // A long option with one dash, as xscreensaver's hacks take theirs (-root, -window-id ID).
    std::vector<std::string> words = args;
    for (std::string& word : words) {
        if (word.size() < 3 || word[0] != '-' || word[1] == '-') continue;
        const std::string name = "-" + word.substr(0, word.find('='));
        for (const Setting* s : table)
            if (name == s->option) word = "-" + word;
    }
    given = Parse(words, table);
}

void HostPrint(std::string_view text) {
    if (!Print(std::string(text))) PrintFailed();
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

const char* HostEnvironment(const char* name) {
    return std::getenv(name);
}

std::vector<std::string> HostSettingNamesGiven() {
    std::vector<std::string> names;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        const std::string_view entry(*variable);
        if (entry.rfind("GLOBE_", 0) == 0) names.emplace_back(entry.substr(0, entry.find('=')));
    }
    return names;
}
