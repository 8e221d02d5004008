// The screensaver mode on Windows (globe.scr, the host turning its switches into --root and
// --window-id): --root shows the picture on every monitor, each fitted to its own, the pointer
// hidden, and ends with status 0 on a key, a click or the mouse moving more than a few pixels;
// --window-id draws inside that window (the settings dialog's preview) at its size, refits when
// it changes size and ends with 0 when it goes. Drawn with GDI on a window of the program's own:
// the picture whole when it must be, after that the rectangle that changed.
#include "platform/adapters/saver/saver.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/adapters/saver/saver_settings.h"
#include "platform/core/console.h"
#include "platform/core/fit.h"
#include "platform/core/graphics.h"
#include "platform/core/host.h"
#include "platform/core/pixels.h"

namespace {

// How far the pointer may move (a knock on the desk) before the saver ends.
constexpr int kMoveTolerance = 4;

// Set by the window procedure, acted on at the next frame boundary.
bool preview = false;
bool ended = false;  // a key, a click, a move: the user is back
bool gone = false;   // our window was destroyed (with the preview window it belongs to)
bool repaint = false;
POINT pointerAtStart{};

LRESULT CALLBACK OnMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SETCURSOR:
            if (preview) break;
            SetCursor(nullptr);
            return TRUE;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            if (!preview) ended = true;
            return 0;
        case WM_MOUSEMOVE: {
            POINT now;
            if (!preview && GetCursorPos(&now) &&
                (std::abs(now.x - pointerAtStart.x) > kMoveTolerance ||
                 std::abs(now.y - pointerAtStart.y) > kMoveTolerance))
                ended = true;
            return 0;
        }
        case WM_CLOSE: ended = true; return 0;
        case WM_ERASEBKGND: return 1;  // the picture paints every pixel
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            repaint = true;
            return 0;
        }
        case WM_DESTROY: gone = true; return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

class Saver final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const RunSettings& settings, int& width,
                      int& height) override {
        mode_ = &mode;
        rows_ = SquareRows(mode);
        for (int i = 0; i < 16; ++i)
            colours_[i] = (std::uint32_t{kDefaultPalette[i].r} << 16) |
                          (std::uint32_t{kDefaultPalette[i].g} << 8) | kDefaultPalette[i].b;
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW kind{};
        kind.lpfnWndProc = OnMessage;
        kind.hInstance = instance;
        kind.lpszClassName = L"globe screensaver";
        RegisterClassW(&kind);
        parent_ = reinterpret_cast<HWND>(
            static_cast<std::uintptr_t>(OwnSettings<SaverValues>(settings).windowId.value));
        preview = parent_ != nullptr;
        if (preview) {
            // The preview went before we came: nothing to draw on, nothing to say.
            if (!IsWindow(parent_)) Halt(0);
            const RECT client = ClientOf(parent_);
            Place({Area{0, 0, client.right, client.bottom}});
            window_ =
                CreateWindowExW(0, kind.lpszClassName, L"globe", WS_CHILD | WS_VISIBLE, 0, 0,
                                client.right, client.bottom, parent_, nullptr, instance, nullptr);
        } else {
            // Every monitor's rectangle within the whole desktop, which the window covers.
            const int x = GetSystemMetrics(SM_XVIRTUALSCREEN),
                      y = GetSystemMetrics(SM_YVIRTUALSCREEN);
            const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
            std::vector<Area> monitors;
            EnumDisplayMonitors(
                nullptr, nullptr,
                [](HMONITOR, HDC, LPRECT r, LPARAM list) -> BOOL {
                    reinterpret_cast<std::vector<Area>*>(list)->push_back(
                        Area{r->left, r->top, r->right - r->left, r->bottom - r->top});
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&monitors));
            for (Area& m : monitors) {
                m.x -= x;
                m.y -= y;
            }
            Place(MonitorAreas(w, h, monitors));
            GetCursorPos(&pointerAtStart);
            window_ = CreateWindowExW(
                WS_EX_TOPMOST, kind.lpszClassName, L"globe", WS_POPUP | WS_VISIBLE, x, y,
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr,
                nullptr, instance, nullptr);
            if (window_ != nullptr) {
                SetForegroundWindow(window_);
                SetFocus(window_);
                while (ShowCursor(FALSE) >= 0) {
                }
            }
        }
        if (window_ == nullptr) return grNotDetected;
        width = mode.width;
        height = mode.height;
        return grOk;
    }

    void FrameBoundary() override { Events(); }

    bool ShowLast(const Framebuffer& screen, const FrameChange& change) override {
        return !gone && Show(screen, change);
    }

    void Wait(double deadline) override {
        while (true) {
            const double left = deadline - HostNow();
            if (left <= 0) break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                      static_cast<DWORD>(std::min(left, 0.01) * 1000) + 1,
                                      QS_ALLINPUT);
            Events();
        }
    }

    void Close() override {
        if (window_ != nullptr && !gone) DestroyWindow(window_);
        window_ = nullptr;
    }

  private:
    static RECT ClientOf(HWND window) {
        RECT r{};
        GetClientRect(window, &r);
        return r;
    }

    // The window's messages; the preview's size followed; the way out taken when it is due.
    void Events() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (preview && !gone) {
            if (!IsWindow(parent_)) {
                gone = true;
            } else {
                const RECT now = ClientOf(parent_);
                const Area& area = places_.front().area;
                if (now.right != area.w || now.bottom != area.h) {
                    Place({Area{0, 0, now.right, now.bottom}});
                    SetWindowPos(window_, nullptr, 0, 0, now.right, now.bottom,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
                    repaint = true;
                }
            }
        }
        if (ended || gone) Halt(0);
    }

    // A picture in each of `areas` of the window, fitted to it.
    void Place(const std::vector<Area>& areas) {
        places_.clear();
        for (const Area& area : areas) {
            Fit fit = FitPicture(area.w, area.h, *mode_);
            fit.x += area.x;
            fit.y += area.y;
            places_.push_back(Placed{area, fit, {}});
        }
        repaint = true;  // the next frame drawn whole
    }

    bool Show(const Framebuffer& screen, const FrameChange& change) override {
        const HDC dc = GetDC(window_);
        if (dc == nullptr) return false;
        if (repaint || shrunk_ || change.Whole()) {
            repaint = false;
            const RECT all = ClientOf(window_);
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            bool shrunk = false;
            for (Placed& p : places_) {
                const Fit& fit = p.fit;
                if (fit.w <= 0 || fit.h <= 0) continue;
                p.picture.resize(static_cast<std::size_t>(fit.w) * fit.h);
                if (fit.factor == 0)
                    ShrinkKeepingDots(screen, rows_, fit.w, fit.h, colours_, p.picture.data());
                else
                    ScaleToPixels(screen, rows_, fit.factor,
                                  PixelRect{0, 0, screen.width - 1, rows_ - 1}, colours_,
                                  p.picture.data(), fit.w * 4);
                Send(dc, p, 0, fit.h, 0, fit.w);
                shrunk = shrunk || fit.factor == 0;
            }
            // Shrunk, it is drawn whole every time: a changed dot moves a whole shrunk pixel.
            shrunk_ = shrunk;
        } else {
            const PixelRect& changed = change.rect;
            if (!changed.Empty()) {
                const PixelRect part = PictureRowsOf(changed, screen.height, rows_);
                for (Placed& p : places_) {
                    const int f = p.fit.factor;
                    ScaleToPixels(screen, rows_, f, part, colours_, p.picture.data(), p.fit.w * 4);
                    Send(dc, p, part.top * f, (part.bottom + 1) * f, part.left * f,
                         (part.right + 1) * f);
                }
            }
        }
        ReleaseDC(window_, dc);
        return true;
    }

    // Where a picture goes, and the picture as sent.
    struct Placed {
        Area area;
        Fit fit;
        std::vector<std::uint32_t> picture;
    };

    // Picture rows top..bottom-1, columns left..right-1 of `p`, onto the window.
    static void Send(HDC dc, const Placed& p, int top, int bottom, int left, int right) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = p.fit.w;
        info.bmiHeader.biHeight = -(bottom - top);  // top-down: the first row is the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(
            dc, p.fit.x + left, p.fit.y + top, static_cast<DWORD>(right - left),
            static_cast<DWORD>(bottom - top), left, 0, 0, static_cast<UINT>(bottom - top),
            p.picture.data() + static_cast<std::size_t>(top) * p.fit.w, &info, DIB_RGB_COLORS);
    }

    HWND window_ = nullptr;
    HWND parent_ = nullptr;       // the preview window, with --window-id
    std::vector<Placed> places_;  // each monitor's picture, or the preview's
    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
    std::uint32_t colours_[16] = {};  // the palette as 32-bit DIB pixels
    bool shrunk_ = false;             // a picture is shrunk: every frame is drawn whole
};

}  // namespace

Adapter* ProbeSaver(const RunSettings& settings) {
    static Saver adapter;
    return SaverAsked(settings) ? &adapter : nullptr;
}
