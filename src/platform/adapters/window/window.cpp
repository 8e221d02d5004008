// The window adapter on SDL2: the screen shown in a desktop window at the largest whole factor
// that fits (an EGA screen filling the same 4:3 picture), paced at 60 frames a second, with the
// PC keyboard and Alt+Enter; PrtSc and Shift+PrtSc are noted for the capture sinks. Frames go
// through a GPU renderer here, or on the CPU into the window surface (surface.h) where there is
// no GPU (present_choice.h decides).
#include "platform/adapters/window/window.h"

#define SDL_MAIN_HANDLED  // the program's own main, not SDL's
#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adapters/window/present_choice.h"
#include "platform/adapters/window/surface.h"
#include "platform/adapters/window/wayland.h"
#include "platform/adapters/window/window_keys.h"
#include "platform/adapters/window/x11.h"
#include "platform/capture_requests.h"
#include "platform/console.h"
#include "platform/console_feed.h"
#include "platform/cp437.h"
#include "platform/fit.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/pacing.h"

namespace {

const Setting kFullscreen{
    "GLOBE_FULLSCREEN", "--fullscreen", true, "0|1", "start the window in fullscreen",
    ParseOwnWord};
// GLOBE_PRESENT's words, in the row's order.
enum class PresentWay { Auto, Gpu, Cpu };
const Setting kPresent{"GLOBE_PRESENT",
                       "--present",
                       false,
                       "auto|gpu|cpu",
                       "how the window shows frames (auto: cpu without a GPU)",
                       ParseOwnWord};

bool IsRealDisplay(const char* driver) {
    if (driver == nullptr) return false;
    for (std::string_view real : {"x11", "wayland", "kmsdrm", "cocoa", "windows"})
        if (real == driver) return true;
    return false;
}

class Window final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const GraphicsSettings& settings, int& width,
                      int& height) override {
        mode_ = &mode;
        rows_ = SquareRows(mode);
        pace_.paced = settings.pace == PaceChoice::Display;
        const PresentWay present = OwnWord<PresentWay>(settings, kPresent);
        const bool cpuOnly = present == PresentWay::Cpu;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: crisp pixels
        int factor = 1;
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            factor = WindowFactor(usable.w, usable.h, mode);
        // Never smaller than the picture at 1x where the desktop has room for it; on a smaller
        // desktop, half of it.
        const bool roomy = usable.w >= mode.width && usable.h >= rows_;
        const bool x11 = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
        const bool automatic = present == PresentWay::Auto;
        // Without a GPU the renderer costs far more than drawing the changes ourselves. An X
        // server without direct rendering (Xvfb, VNC, a remote desktop) tells at once.
        bool cpu = cpuOnly || (automatic && x11 && !X11RendersDirectly(HostSetting("DISPLAY")));
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (!cpu) flags |= RendererWindowFlags();
        if (OwnWord<int>(settings, kFullscreen) == 1) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (x11) GuardX11Creation();
        window_ = SDL_CreateWindow("globe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   mode.width * factor, rows_ * factor, flags);
        if (window_ != nullptr) {
            SDL_SetWindowMinimumSize(window_, roomy ? mode.width : mode.width / 2,
                                     roomy ? rows_ : rows_ / 2);
            // Otherwise the GL renderer's name tells (Mesa's rasterisers claim to be accelerated).
            cpu = cpu || (automatic && GlRendersOnTheCpu(window_));
            if (!cpu) OpenRenderer();
            // SDL's own software renderer is no better than the surface either.
            if (renderer_ != nullptr && automatic && IsSoftwareRenderer(renderer_)) CloseRenderer();
            if (renderer_ == nullptr && !surface_.Open(window_, mode) && !cpuOnly) OpenRenderer();
        }
        if (x11) EndX11CreationGuard();
        if (texture_ == nullptr && !surface_.IsOpen()) {
            Close();
            return grNotDetected;
        }
        SDL_StartTextInput();
        width = mode.width;
        height = mode.height;
        StartPace(pace_, HostNow());
        lastVblank_ = due_ = HostNow();
        return grOk;
    }

    void FrameDone(const Framebuffer& screen) override {
        screen_ = &screen;
        ShowTitle();
        if (texture_ != nullptr && vsync_ && pace_.paced) {
            // In step with the display: handed over in the refresh before the one it is due at.
            WaitUntil(VsyncHandOver(lastVblank_, due_, refreshHz_));
            Present(screen);
            lastVblank_ = HostNow();
            WaitUntil(VsyncSettle(due_, lastVblank_, refreshHz_));
            due_ = PacedDeadline(pace_, HostNow());
            return;
        }
        ShowAtPace(
            pace_, HostNow, [&] { Present(screen); },
            [&](double deadline) { WaitUntil(deadline); });
    }

    // The frame that read Esc, or the one the break ended: on the window until it goes.
    void ShowLast(const Framebuffer& screen) override {
        if (X11DisplayLost()) return;
        screen_ = &screen;
        Present(screen);
    }

    void PumpInput() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Handle(event);
    }

    // The process ends with the window up (the break, an error): the last frame has been shown;
    // the window goes now, before the process, so that nothing of SDL's runs in the exit of the
    // process (Wine's Direct3D crashed there after a last present). Not on a display that went.
    void Restore() override {
        if (!X11DisplayLost()) DestroyWindow();
    }

    void Close() override {
        DestroyWindow();
        screen_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

  private:
    void DestroyWindow() {
        CloseRenderer();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        window_ = nullptr;
        surface_.Close();
    }

    // Paced, presents wait for the display's refresh (vsync), so a frame is never torn; unpaced,
    // they do not, or the loop would run at the display's rate.
    void OpenRenderer() {
        const Uint32 vsync = pace_.paced ? SDL_RENDERER_PRESENTVSYNC : 0;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        if (renderer_ == nullptr)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        SDL_RendererInfo info;
        vsync_ = renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        SDL_DisplayMode display;
        refreshHz_ = SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)),
                                               &display) == 0 &&
                             display.refresh_rate > 0
                         ? display.refresh_rate
                         : 60;
        // Without vsync a present can tear, on an X server with no compositing manager: say so
        // once; elsewhere (Wayland, a compositor, Windows) every present is shown whole.
        const bool x11 = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
        if (renderer_ != nullptr && pace_.paced && !vsync_ && x11 &&
            !X11Composited(HostSetting("DISPLAY")))
            HostDiagnostic(
                "this display cannot show frames in step with its refresh: paced by "
                "the clock, a frame may tear");
        // The texture holds the picture with square pixels: EGA's 350 rows become 480.
        if (renderer_ != nullptr)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, mode_->width, rows_);
    }

    void CloseRenderer() {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        texture_ = nullptr;
        renderer_ = nullptr;
        vsync_ = false;
    }

    void Present(const Framebuffer& screen) {
        if (surface_.IsOpen()) {
            surface_.Present(screen);
        } else {
            Upload(screen);
            Show();
        }
    }

    // Expands the indexed frame through the palette into the texture, once per frame shown.
    void Upload(const Framebuffer& screen) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            ExpandToArgb(screen, rows_, static_cast<std::uint32_t*>(pixels), pitch);
            SDL_UnlockTexture(texture_);
        }
    }

    // Puts the texture on the window, scaled and centred on black.
    void Show() {
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        const Fit fit = FitPicture(outW, outH, *mode_);
        const SDL_Rect dest{fit.x, fit.y, fit.w, fit.h};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
        SDL_RenderPresent(renderer_);
    }

    // Sleeps until `deadline`, handling window and key events as they come; never spins.
    void WaitUntil(double deadline) {
        while (true) {
            const double left = deadline - HostNow();
            if (left <= 0) break;
            if (left > 0.002) {
                SDL_Event event;
                if (SDL_WaitEventTimeout(&event, static_cast<int>((left - 0.001) * 1000)))
                    Handle(event);
            } else {
                HostSleep(left);
            }
        }
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT: NoteBreak(); break;  // the close button plays the break key
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) NoteBreak();
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && surface_.IsOpen())
                    surface_.Open(window_, *mode_);  // the old surface is gone: drawn whole next
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED && screen_ != nullptr) {
                    // The X server keeps no copy of the window's content: send it all again.
                    surface_.Forget();
                    Present(*screen_);
                }
                break;
            case SDL_KEYDOWN: {
                const MappedKey key = MapKeyDown(event.key.keysym.sym, event.key.keysym.scancode,
                                                 event.key.keysym.mod);
                switch (key.action) {
                    case KeyAction::Deliver: QueueKey(key); break;
                    case KeyAction::Break: NoteBreak(); break;
                    case KeyAction::ToggleFullscreen: ToggleFullscreen(); break;
                    case KeyAction::SaveScreen:
                        if (!event.key.repeat) RequestScreenSave();
                        break;
                    case KeyAction::ToggleRecording:
                        if (!event.key.repeat) RequestRecordingToggle();
                        break;
                    case KeyAction::None: break;
                }
                break;
            }
            case SDL_TEXTINPUT:
                if (TextInputDelivered(SDL_GetModState()))
                    for (char code : Utf8ToCp437(event.text.text))
                        QueueKey(static_cast<unsigned char>(code));
                break;
            default: break;
        }
    }

    void ToggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // "globe", or which file Shift+PrtSc records into. ASCII only: SDL 2.26 on X11 mangles
    // other characters in the title.
    void ShowTitle() {
        if (RecordingInto() == titled_) return;
        titled_ = RecordingInto();
        SDL_SetWindowTitle(
            window_, titled_.empty() ? "globe" : ("globe (recording " + titled_ + ")").c_str());
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // the GPU path: a streaming texture, scaled by SDL
    SDL_Texture* texture_ = nullptr;
    SurfacePresenter surface_;  // the CPU path: the window surface, drawn by us
    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
    const Framebuffer* screen_ = nullptr;
    Pace pace_;
    bool vsync_ = false;     // the GPU path's presents wait for the display's refresh
    double refreshHz_ = 60;  // the display's refresh rate, 60 when it does not say
    double lastVblank_ = 0;  // when the last present returned: a refresh, with vsync
    double due_ = 0;         // when the next frame is due, on the 60-a-second beat
    std::string titled_;     // the recording the title names
};

// Brings SDL's video up on `driver` (nullptr: SDL's own choice); true if that is a real display.
bool StartVideo(const char* driver) {
    const char* named = driver != nullptr ? driver : HostSetting("SDL_VIDEODRIVER");
    if (named != nullptr && std::string_view(named) == "wayland" && !WaylandOffersASeat())
        return false;  // SDL would crash in its start-up there
    if (driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    // Before SDL connects: an X server that dies from the first request on ends the process
    // plainly, never through Xlib's own exit. Harmless if SDL picks another driver.
    WatchX11Connection();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // With no display SDL falls back to its offscreen or dummy driver: that is no screen.
    const char* current = SDL_GetCurrentVideoDriver();
    if (IsRealDisplay(current)) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

bool Set(const char* name) {
    const char* value = HostSetting(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

Adapter* ProbeWindow() {
    static Window adapter;
    // SDL must leave SIGINT and SIGTERM to the console service's break key.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (Set("SDL_VIDEODRIVER")) return StartVideo(nullptr) ? &adapter : nullptr;
    // Only ask for a display that the environment points at. Probing blindly makes the
    // libraries print their own complaints on the text screen, which must stay untouched.
    const char* candidates[4];
    int count = 0;
#ifdef _WIN32
    candidates[count++] = "windows";  // a Windows desktop is always there
#endif
    if (Set("DISPLAY")) candidates[count++] = "x11";
    if (Set("WAYLAND_DISPLAY")) candidates[count++] = "wayland";
    if (HostCanReadWrite("/dev/dri/card0")) candidates[count++] = "kmsdrm";
    for (int i = 0; i < count; ++i)
        if (StartVideo(candidates[i])) return &adapter;
    return nullptr;
}

SettingRows WindowSettings() {
    static const Setting* const kRows[] = {&kFullscreen, &kPresent};
    return kRows;
}
