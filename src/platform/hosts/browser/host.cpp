// The browser host: the text screen, diagnostics, the end of the run and the key log go to the
// page (page.js, through Module.globe); settings come from the URL query (under Node, the unit
// tests' environment); a wait yields to the browser (Asyncify). Linked into the WebAssembly
// build in place of the POSIX host.
#include "platform/core/host.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/core/console_feed.h"
#include "platform/core/exit_hooks.h"
#include "platform/core/query.h"

namespace {

bool keyLogOpen = false;
// The query's settings, once read; none under Node.
bool fromQuery = false;
QuerySettings query;

// clang-format off
EM_JS(void, JsTextScreen, (const char* bytes, int length), {
    var text = UTF8ToString(bytes, length);
    if (Module.globe) Module.globe.textScreen(text); else out(text);
});

EM_JS(void, JsDiagnostic, (const char* line), {
    var text = UTF8ToString(line);
    if (Module.globe) Module.globe.diagnostic(text); else err(text);
});

// The page's query without its "?" (given by the page when the program runs in its worker); 0
// under Node, where the unit tests' settings are its environment.
EM_JS(char*, JsQuery, (), {
    var query = Module.query !== undefined ? Module.query
                : (typeof location !== 'undefined' ? location.search : null);
    return query === null ? 0 : allocateUTF8(query.charAt(0) == "?" ? query.substring(1) : query);
});

EM_JS(char*, JsEnvironment, (const char* name), {
    var key = UTF8ToString(name);
    var value = typeof process !== 'undefined' && process.env ? process.env[key] : undefined;
    return value === undefined ? 0 : allocateUTF8(value);
});

EM_JS(void, JsUnknownSettings, (const char* text), {
    if (Module.globe && Module.globe.unknownSettings) Module.globe.unknownSettings(UTF8ToString(text));
});

EM_JS(void, JsEnded, (int status), {
    if (Module.globe) Module.globe.ended(status);
});

EM_JS(void, JsKeyLog, (int code), {
    if (Module.globe) Module.globe.keyLog(code);
});
// clang-format on

}  // namespace

// The page's Break button: the break key for keyboards without Pause.
extern "C" EMSCRIPTEN_KEEPALIVE void globe_break() {
    NoteBreak();
}

void HostStart() {}

void HostWriteTextScreen(std::string_view bytes) {
    JsTextScreen(bytes.data(), static_cast<int>(bytes.size()));
}

// The page has no terminal to echo anything.
bool HostBreakEchoed() {
    return false;
}

void HostPrint(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void HostDiagnostic(std::string_view message) {
    const std::string line = "globe: " + std::string(message);
    JsDiagnostic(line.c_str());
}

// A page has no command line: its settings are the URL's query, read here once. A name that is
// no setting goes beside the status line and the run goes on; a query that cannot be read
// ends it, as a bad command line does.
void HostReadCommandLine(const std::vector<const Setting*>& table) {
    char* raw = JsQuery();
    if (raw == nullptr) return;
    fromQuery = true;
    query = ReadQuery(raw, table);
    std::free(raw);
    std::string unknown;
    for (const std::string& line : query.unknown) unknown += (unknown.empty() ? "" : " · ") + line;
    JsUnknownSettings(unknown.c_str());
    if (query.error.empty()) return;
    HostDiagnostic(query.error);
    HostExit(2);
}

const char* HostOptionGiven(const char*) {
    return nullptr;
}

// A page's address carries its own words beside the settings (?embed): none is named.
std::vector<std::string> HostSettingNamesGiven() {
    return {};
}

const char* HostEnvironment(const char*) {
    return nullptr;
}

const char* HostSetting(const char* name) {
    if (fromQuery) {
        const auto it = query.values.find(name);
        return it == query.values.end() ? nullptr : it->second.c_str();
    }
    static std::map<std::string, std::optional<std::string>> read;
    auto it = read.find(name);
    if (it == read.end()) {
        char* value = JsEnvironment(name);
        std::optional<std::string> copy;
        if (value != nullptr) copy = value;
        std::free(value);
        it = read.emplace(name, std::move(copy)).first;
    }
    return it->second ? it->second->c_str() : nullptr;
}

// A page's libraries write to the browser's console, not the text screen.
void HostQuietLibraries(bool) {}

void HostSignalDiagnostic(const char* message) {
    HostDiagnostic(message);
}

void HostExit(int status) {
    RunExitHooks();
    JsEnded(status & 0xFF);
    std::exit(status & 0xFF);
}

// Nothing here is left for a user to put back when the process ends at once.
void HostOnForcedEnd(void (*)()) {}

// Nothing here ends the process at once while a file is being written.
int HostKeepOnForcedEnd(std::FILE*, const std::string&, const std::string&) {
    return -1;
}
void HostPublishForcedEndKeep(int, const ForcedEndKeep&) {}
bool HostKeptWriteBegins(int) {
    return true;
}
void HostKeptWriteEnds(int) {}
void HostForgetOnForcedEnd(int) {}
bool HostEndingAtOnce() {
    return false;
}

unsigned HostProcessors() {
    return 1;
}

double HostNow() {
    return emscripten_get_now() / 1000.0;
}

void HostSleep(double seconds) {
    if (seconds <= 0) return;
    emscripten_sleep(static_cast<unsigned>(seconds * 1000.0));
}

NewFile HostCreateNewFile(const std::string& path, std::string& error, std::FILE** opened) {
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (f == nullptr) {
        if (errno == EEXIST) return NewFile::Exists;
        error = std::strerror(errno);
        return NewFile::Failed;
    }
    if (opened != nullptr)
        *opened = f;
    else
        std::fclose(f);
    return NewFile::Created;
}

// A page's files live as long as the page: no run before it left any.
bool HostRemoveIfStale(const std::string&) {
    return false;
}

std::string HostOpenFilePath(std::FILE*) {
    return "";
}

bool HostPrepareFolder(const std::string&, std::string& error) {
    error = "cannot be written in a web page";
    return false;
}

bool HostCanReadWrite(const char*) {
    return false;
}

// The key log is the page's: asked for there ({globe: "key-log"}), whatever file was named.
bool HostOpenKeyLog(const std::string&, std::string&) {
    keyLogOpen = true;
    return true;
}

bool HostLogKey(unsigned char key, std::string&) {
    if (keyLogOpen) JsKeyLog(key);
    return true;
}
