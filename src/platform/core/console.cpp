// The console service's portable half: an in-order keyboard buffer, the break rules and the
// text screen's line discipline in code page 437. The host shows the text and ends the process.
#include "console.h"

#include <csignal>
#include <deque>
#include <string>

#include "console_feed.h"
#include "cp437.h"
#include "exit_hooks.h"
#include "host.h"

namespace {

volatile std::sig_atomic_t breakNoted = 0;
bool held = false;  // the Pause key: the next key ends the hold, and goes no further
std::deque<unsigned char> keyboardBuffer;
std::string pendingText;  // code page 437 text not yet on the screen
void (*inputPump)() = nullptr;

void Pump() {
    if (inputPump != nullptr) inputPump();
}

void Flush() {
    if (pendingText.empty()) return;
    const std::string bytes = Cp437ToUtf8(pendingText);
    pendingText.clear();
    HostWriteTextScreen(bytes);
}

// Empties the buffer, ends the process with 255 and shows "^C" and a line end once the display
// is back, after whatever the exit hooks wrote (a recording saved): the line end alone when the
// terminal has echoed the Ctrl+C and nothing was written after the echo.
[[noreturn]] void ActOnBreak() {
    keyboardBuffer.clear();
    RunExitHooks();
    Flush();
    pendingText = HostBreakEchoed() ? "\r\n" : "^C\r\n";
    Flush();
    HostExit(255);
}

}  // namespace

void StartConsole() {
    HostStart();
}

bool KeyWaiting() {
    Pump();
    return breakNoted != 0 || !keyboardBuffer.empty();
}

unsigned char NextKey() {
    // Only without a key waiting does this wait, as a DOS program's read would.
    while (keyboardBuffer.empty() && !breakNoted) {
        Pump();
        if (keyboardBuffer.empty() && !breakNoted) HostSleep(0.001);
    }
    if (breakNoted) ActOnBreak();
    const unsigned char key = keyboardBuffer.front();
    keyboardBuffer.pop_front();
    std::string error;
    if (!HostLogKey(key, error)) {
        HostDiagnostic(error);
        Halt(3);
    }
    return key;
}

void WriteText(std::string_view Text) {
    pendingText.append(Text);
}

void WriteLineEnd() {
    pendingText += "\r\n";
    Flush();
    if (breakNoted) ActOnBreak();
}

void Halt(int Status) {
    RunExitHooks();
    Flush();
    HostExit(Status);
}

void HaltWithLine(std::string_view text, int status) {
    pendingText.append(text);
    pendingText += "\r\n";
    Halt(status);
}

void QueueKey(unsigned char code) {
    if (held) {
        held = false;
        return;
    }
    keyboardBuffer.push_back(code);
}
void QueueKey(const PcKey& key) {
    if (held) {
        held = false;
        return;
    }
    for (int i = 0; i < key.count; ++i) keyboardBuffer.push_back(key.codes[i]);
}
void NoteBreak() {
    breakNoted = 1;
}
bool BreakNoted() {
    return breakNoted != 0;
}
void NoteHold() {
    held = true;
}
bool Held() {
    return held;
}
void EndHold() {
    held = false;
}
void SetInputPump(void (*pump)()) {
    inputPump = pump;
}

void ResetConsoleForTest() {
    keyboardBuffer.clear();
    pendingText.clear();
    breakNoted = 0;
    held = false;
    inputPump = nullptr;
}
