// The console service on POSIX: an in-order keyboard buffer, the break key on SIGINT/SIGTERM,
// and the text screen on the controlling terminal (else standard error) in UTF-8.
// Called by the demo through console.h and by the platform through console_feed.h.
#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "console_feed.h"
#include "cp437.h"

namespace {

volatile std::sig_atomic_t breakNoted = 0;
std::deque<unsigned char> keyboardBuffer;
std::string pendingLine;  // code page 437 text written since the last line end
int textScreen = STDERR_FILENO;
int keyLog = -1;  // GLOBE_KEYLOG: every character NextKey returns, in decimal, one per line
bool started = false;
void (*inputPump)() = nullptr;
void (*beforeExit)() = nullptr;

struct WatchedSignal {
    int number;
    bool watched;
    struct sigaction previous;
};
WatchedSignal watchedSignals[] = {{SIGINT, false, {}}, {SIGTERM, false, {}}};

extern "C" void OnBreakSignal(int) {
    breakNoted = 1;
}

void WatchBreak() {
    for (WatchedSignal& s : watchedSignals) {
        struct sigaction current {};
        sigaction(s.number, nullptr, &current);
        // A signal the parent set to ignored (nohup, background jobs) stays ignored.
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnBreakSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (sigaction(s.number, &action, &s.previous) == 0) s.watched = true;
    }
}

void StopWatchingBreak() {
    for (WatchedSignal& s : watchedSignals) {
        if (s.watched) sigaction(s.number, &s.previous, nullptr);
        s.watched = false;
    }
}

void WriteAll(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(textScreen, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // the screen is gone; nothing sensible is left to tell anyone
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void FlushLine(bool withLineEnd) {
    std::string bytes = Cp437ToUtf8(pendingLine);
    if (withLineEnd) bytes += "\r\n";
    pendingLine.clear();
    if (!bytes.empty()) WriteAll(bytes);
}

[[noreturn]] void ActOnBreak() {
    keyboardBuffer.clear();
    FlushLine(false);
    pendingLine = "^C";
    FlushLine(true);
    Halt(255);
}

}  // namespace

void StartConsole() {
    if (started) return;
    started = true;
    int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) textScreen = tty;
    if (const char* path = std::getenv("GLOBE_KEYLOG"); path != nullptr && *path != '\0') {
        keyLog = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (keyLog < 0) {
            std::fprintf(stderr, "globe: GLOBE_KEYLOG=%s cannot be written: %s\n", path,
                         std::strerror(errno));
            std::exit(2);
        }
    }
    WatchBreak();
}

bool KeyWaiting() {
    if (inputPump != nullptr) inputPump();
    return breakNoted != 0 || !keyboardBuffer.empty();
}

unsigned char NextKey() {
    if (breakNoted) ActOnBreak();
    if (keyboardBuffer.empty()) {
        // Only reached if the caller skipped KeyWaiting: wait for a key as a DOS program would.
        while (keyboardBuffer.empty() && !breakNoted) {
            if (inputPump != nullptr) inputPump();
            if (keyboardBuffer.empty() && !breakNoted) usleep(1000);
        }
        if (breakNoted) ActOnBreak();
    }
    unsigned char key = keyboardBuffer.front();
    keyboardBuffer.pop_front();
    if (keyLog >= 0) {
        char line[8];
        const int n = std::snprintf(line, sizeof line, "%u\n", key);
        if (write(keyLog, line, static_cast<std::size_t>(n)) < 0) { /* a diagnostic only */
        }
    }
    return key;
}

void WriteText(std::string_view Text) {
    pendingLine.append(Text);
}

void WriteLineEnd() {
    FlushLine(true);
    if (breakNoted) ActOnBreak();
}

void Halt(int Status) {
    if (beforeExit != nullptr) {
        void (*hook)() = beforeExit;
        beforeExit = nullptr;
        hook();
    }
    FlushLine(false);
    StopWatchingBreak();
    std::exit(Status & 0xFF);
}

void QueueKey(unsigned char code) {
    keyboardBuffer.push_back(code);
}
void QueueKey(const PcKey& key) {
    for (int i = 0; i < key.count; ++i) keyboardBuffer.push_back(key.codes[i]);
}
void NoteBreak() {
    breakNoted = 1;
}
void SetInputPump(void (*pump)()) {
    inputPump = pump;
}
void SetBeforeExit(void (*hook)()) {
    beforeExit = hook;
}

void WriteTextScreenLine(const char* text) {
    FlushLine(false);
    pendingLine = text;
    FlushLine(true);
}

void ResetConsoleForTest() {
    keyboardBuffer.clear();
    pendingLine.clear();
    breakNoted = 0;
    inputPump = nullptr;
    beforeExit = nullptr;
}
