// A stand-in for Windows' screensaver settings dialog, for the Wine suite (windows_test.cpp):
// makes a window of WIDTHxHEIGHT and starts `SCR /p HWND` for it as the dialog does, then says
// on standard output what the saver made of it: "child WxH" once its window is inside ours at
// our size, the same after ours has grown to twice that, and ends with the saver's status once
// ours is gone (99 if the saver outlives it by ten seconds, 98 if it never made its window).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Handles messages for a while (the saver's window is made and moved through ours).
void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (GetTickCount() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
}

// The saver's window inside ours once it is `width` x `height`, waiting up to five seconds.
bool WaitForChild(HWND window, int width, int height) {
    for (int i = 0; i < 100; ++i) {
        const HWND child = FindWindowExW(window, nullptr, L"globe screensaver", nullptr);
        RECT r{};
        if (child != nullptr && GetClientRect(child, &r) && r.right == width &&
            r.bottom == height) {
            std::printf("child %dx%d\n", width, height);
            std::fflush(stdout);
            return true;
        }
        Pump(50);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: preview_window SCR WIDTH HEIGHT\n");
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    WNDCLASSW kind{};
    kind.lpfnWndProc = DefWindowProcW;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"globe preview";
    RegisterClassW(&kind);
    const HWND window = CreateWindowExW(0, kind.lpszClassName, L"globe preview",
                                        WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, width,
                                        height, nullptr, nullptr, kind.hInstance, nullptr);
    if (window == nullptr) return 3;
    std::string command = std::string("\"") + argv[1] + "\" /p " +
                          std::to_string(reinterpret_cast<std::uintptr_t>(window));
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION saver{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &saver))
        return 4;
    const bool made = WaitForChild(window, width, height);
    if (made) {
        SetWindowPos(window, nullptr, 0, 0, width * 2, height * 2, SWP_NOMOVE | SWP_NOZORDER);
        WaitForChild(window, width * 2, height * 2);
    }
    DestroyWindow(window);
    if (WaitForSingleObject(saver.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(saver.hProcess, 1);
        return 99;
    }
    if (!made) return 98;
    DWORD status = 0;
    GetExitCodeProcess(saver.hProcess, &status);
    return static_cast<int>(status);
}
