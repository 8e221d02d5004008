// The Windows host: the text screen is the console the program was started from (attached,
// never opened) or standard error when redirected, and when there is neither, a message box
// at the end; Ctrl+C, Ctrl+Break and closing that console play the break key. Linked into
// globe.exe in place of the POSIX host.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/console_feed.h"
#include "platform/core/cp437.h"
#include "platform/core/exit_hooks.h"
#include "platform/core/host.h"
#include "platform/core/whole_file.h"
#include "platform/hosts/cli/command_line.h"
#include "platform/hosts/cli/saver_switches.h"

namespace {

HANDLE console = INVALID_HANDLE_VALUE;  // the console's screen buffer, when there is one
HANDLE errors = INVALID_HANDLE_VALUE;   // standard error, when it leads somewhere
std::string unshown;                    // text for a message box: there was nowhere to write it
WholeFile keyLog;                       // GLOBE_KEYLOG, put in place on the way out
long keyLogBytes = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT: NoteBreak(); return TRUE;
        default: return FALSE;
    }
}

// Whether a standard handle leads somewhere: a console, a file or a pipe.
bool IsOpenHandle(HANDLE h) {
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void WriteBytes(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written == 0)
            return;
        bytes.remove_prefix(written);
    }
}

std::wstring Wide(std::string_view utf8) {
    std::wstring out(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      out.data(), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

std::string Utf8(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

// Text for the screen: to a console as characters (whatever its code page), to a file or pipe
// as code page 437 bytes, as the PC wrote them.
void Show(HANDLE h, std::string_view utf8) {
    DWORD mode = 0;
    if (GetConsoleMode(h, &mode)) {
        const std::wstring text = Wide(utf8);
        DWORD written = 0;
        WriteConsoleW(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
        WriteBytes(h, Utf8ToCp437(utf8));
    }
}

// Whether the program was started as a .scr (a copy of globe.exe under that name).
bool StartedAsScreensaver() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return n >= 4 && n < MAX_PATH && _wcsicmp(path + n - 4, L".scr") == 0;
}

// The screensaver's settings dialog: there is nothing to set, so a box that says so and how the
// saver ends. `owner` is the window Windows named with /c:HWND, if any.
void ShowSaverSettings(const std::string& owner) {
    std::uintptr_t id = 0;
    std::from_chars(owner.data(), owner.data() + owner.size(), id);
    const HWND window = IsWindow(reinterpret_cast<HWND>(id)) ? reinterpret_cast<HWND>(id) : nullptr;
    MessageBoxW(window,
                L"The globe screensaver has nothing to set.\n\n"
                L"It turns the globe until a key is pressed, the mouse is clicked or moved.",
                L"globe", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void HostStart() {
    static bool started = false;
    if (started) return;
    started = true;
    // Started from a console: write there. Started by double-click: no console is opened.
    if (GetConsoleWindow() != nullptr || AttachConsole(ATTACH_PARENT_PROCESS)) {
        console =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    }
    if (IsOpenHandle(GetStdHandle(STD_ERROR_HANDLE))) errors = GetStdHandle(STD_ERROR_HANDLE);
}

void HostWriteTextScreen(std::string_view bytes) {
    if (IsOpenHandle(console))
        Show(console, bytes);
    else if (errors != INVALID_HANDLE_VALUE)
        Show(errors, bytes);
    else
        unshown.append(bytes);
}

// The console shows no echo of Ctrl+C of its own for a program that takes it.
bool HostBreakEchoed() {
    return false;
}

void HostDiagnostic(std::string_view message) {
    const std::string line = "globe: " + std::string(message) + "\r\n";
    if (errors != INVALID_HANDLE_VALUE)
        WriteBytes(errors, line);
    else if (IsOpenHandle(console))
        Show(console, line);
    else
        unshown += line;
}

void HostReadCommandLine(const std::vector<const Setting*>& table) {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; argv != nullptr && i < count; ++i) args.push_back(Utf8(argv[i]));
    if (argv != nullptr) LocalFree(argv);
    const SaverCall call = ReadSaverSwitches(args, StartedAsScreensaver());
    switch (call.what) {
        case SaverSwitch::Configure: ShowSaverSettings(call.window); HostExit(0);
        case SaverSwitch::Run: args = {"--root"}; break;
        case SaverSwitch::Preview: args = {"--window-id", call.window}; break;
        case SaverSwitch::None: break;
    }
    ReadCommandLine(args, table);
}

// Windows programs' libraries write nowhere the user looks while the window starts.
void HostQuietLibraries(bool) {}

void HostSignalDiagnostic(const char* message) {
    HostDiagnostic(message);
}

void HostExit(int status) {
    RunExitHooks();
    std::string error;
    if (keyLog.IsOpen() && keyLogBytes == 0) keyLog.Abandon();  // no key read: nothing to say
    if (keyLog.IsOpen() && !keyLog.Commit(error)) {
        HostDiagnostic(error);
        if (status == 0) status = 3;
    }
    // Nowhere to write it (started by double-click): the text in a box, never a silent end.
    if (!unshown.empty()) {
        std::string text;
        for (char c : unshown)
            if (c != '\r') text += c;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        MessageBoxW(nullptr, Wide(text).c_str(), L"globe", MB_OK | MB_ICONINFORMATION);
    }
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
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        for (; process != 0; process &= process - 1) ++count;
        return count;
    }
    return 1;
}

double HostNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void HostSleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

NewFile HostCreateNewFile(const std::string& path, std::string& error, std::FILE** opened) {
    const HANDLE h =
        CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        if (why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS) return NewFile::Exists;
        error = "cannot be created (error " + std::to_string(why) + ")";
        return NewFile::Failed;
    }
    if (opened == nullptr) {
        CloseHandle(h);
        return NewFile::Created;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    *opened = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (*opened == nullptr) {
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(h);
        DeleteFileW(Wide(path).c_str());
        error = "cannot be opened";
        return NewFile::Failed;
    }
    return NewFile::Created;
}

// A file being written is open with no room for an open that shares nothing; one that a killed
// run left takes it, and goes when it is closed.
bool HostRemoveIfStale(const std::string& path) {
    const HANDLE h = CreateFileW(Wide(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

std::string HostOpenFilePath(std::FILE* file) {
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    wchar_t where[1024];
    const DWORD n = GetFinalPathNameByHandleW(h, where, 1024, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= 1024) return "";
    return Utf8(where);
}

bool HostPrepareFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::u8path(dir), ec);
    if (!std::filesystem::is_directory(std::filesystem::u8path(dir), ec)) {
        error = "is not a folder and cannot be made one";
        return false;
    }
    return true;
}

bool HostCanReadWrite(const char*) {
    return false;
}

bool HostOpenKeyLog(const std::string& path, std::string& error) {
    return keyLog.Open(path, error);
}

bool HostLogKey(unsigned char key, std::string& error) {
    if (!keyLog.IsOpen()) return true;
    const int n = std::fprintf(keyLog.File(), "%u\n", key);
    if (n > 0 && std::fflush(keyLog.File()) == 0) {
        keyLogBytes += n;
        return true;
    }
    error = "cannot write the key log " + keyLog.Path();
    std::string ignored;
    if (!keyLog.CutBack(keyLogBytes, ignored)) keyLog.Abandon();  // else kept to its last line
    return false;
}
