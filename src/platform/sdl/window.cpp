// The window adapter on SDL2: the screen shown in a desktop window at the largest whole factor
// that fits (an EGA screen filling the same 4:3 picture), paced at 60 frames a second, with the
// PC keyboard, PrtSc and Alt+Enter. The only code that links SDL2, with x11_lost.cpp.
#include "platform/sdl/window.h"

#include <SDL.h>

#include <string>
#include <string_view>

#include "platform/capture/gif_recorder.h"
#include "platform/capture/png_writer.h"
#include "platform/console.h"
#include "platform/console_feed.h"
#include "platform/cp437.h"
#include "platform/fit.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/new_file.h"
#include "platform/pacing.h"
#include "platform/sdl/window_keys.h"
#include "platform/sdl/x11_lost.h"

namespace {

bool IsRealDisplay(const char* driver) {
    if (driver == nullptr) return false;
    for (std::string_view real : {"x11", "wayland", "kmsdrm", "cocoa", "windows"})
        if (real == driver) return true;
    return false;
}

// The window flags the renderer SDL will pick needs. Without them SDL destroys the window and
// makes a new one when the renderer attaches: a flash on the desktop and a slower start.
Uint32 RendererWindowFlags() {
    SDL_RendererInfo info;
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const char* name = wanted != nullptr && *wanted != '\0'     ? wanted
                       : SDL_GetRenderDriverInfo(0, &info) == 0 ? info.name
                                                                : "";
    const std::string_view driver(name);
    if (driver == "opengl" || driver == "opengles2" || driver == "opengles")
        return SDL_WINDOW_OPENGL;
    return 0;
}

class Window final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const GraphicsSettings& settings, int& width,
                      int& height) override {
        mode_ = &mode;
        rows_ = SquareRows(mode);
        paced_ = settings.pace == PaceChoice::Display;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: crisp pixels
        int factor = 1;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            factor = WindowFactor(usable.w, usable.h, mode);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | RendererWindowFlags();
        if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        const bool x11 = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
        if (x11) GuardX11Creation();
        window_ = SDL_CreateWindow("globe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   mode.width * factor, rows_ * factor, flags);
        if (window_ != nullptr) {
            SDL_SetWindowMinimumSize(window_, mode.width / 2, rows_ / 2);
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
            if (renderer_ == nullptr)
                renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        // The texture holds the picture with square pixels: EGA's 350 rows become 480.
        if (renderer_ != nullptr)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, mode.width, rows_);
        if (x11) EndX11CreationGuard();
        if (texture_ == nullptr) {
            Close();
            return grNotDetected;
        }
        SDL_StartTextInput();
        width = mode.width;
        height = mode.height;
        StartPace(pace_, HostNow());
        return grOk;
    }

    void FrameDone(const Framebuffer& screen) override {
        screen_ = &screen;
        if (recorder_.Recording() && !recorder_.Add(screen)) StopRecording();
        if (!paced_) {
            // Unpaced: show the newest whole frame once per refresh, never wait.
            if (ShowUnpaced(pace_, HostNow())) {
                Upload(screen);
                Show();
            }
            return;
        }
        Upload(screen);
        Show();
        // Hold the next frame's drawing until this one has been up for a 60th of a second.
        WaitUntil(PacedDeadline(pace_, HostNow()));
    }

    void PumpInput() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Handle(event);
    }

    // The process ends with the window up: a recording in progress is finished, still valid.
    void Restore() override {
        if (recorder_.Recording()) StopRecording();
    }

    void Close() override {
        if (recorder_.Recording()) StopRecording();
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        screen_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

  private:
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
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED && screen_ != nullptr) Show();
                break;
            case SDL_KEYDOWN: {
                const MappedKey key = MapKeyDown(event.key.keysym.sym, event.key.keysym.scancode,
                                                 event.key.keysym.mod);
                switch (key.action) {
                    case KeyAction::Deliver: QueueKey(key); break;
                    case KeyAction::Break: NoteBreak(); break;
                    case KeyAction::ToggleFullscreen: ToggleFullscreen(); break;
                    case KeyAction::SaveScreen:
                        if (!event.key.repeat) SaveScreen();
                        break;
                    case KeyAction::ToggleRecording:
                        if (event.key.repeat) break;
                        if (recorder_.Recording())
                            StopRecording();
                        else
                            StartRecording();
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

    // PrtSc: the screen as a palette PNG under the first free name globe-NNNN.png.
    void SaveScreen() {
        if (screen_ == nullptr) return;
        std::string error;
        const auto name = CreateNumberedFile("globe", "png", error);
        if (!name)
            HostDiagnostic("cannot save the screen: " + error);
        else if (WritePalettePng(*name, *screen_, error))
            HostDiagnostic("screen saved as " + *name);
        else
            HostDiagnostic(error);
    }

    // Shift+PrtSc: frames from now on into the first free globe-NNNN.gif, until pressed again.
    void StartRecording() {
        if (screen_ == nullptr) return;
        std::string error;
        const auto name = CreateNumberedFile("globe", "gif", error);
        if (!name || !recorder_.Open(*name, error)) {
            HostDiagnostic("cannot record: " + error);
            return;
        }
        recorder_.Start(screen_->width, screen_->height);
        // ASCII only: SDL 2.26 on X11 mangles other characters in the title.
        SDL_SetWindowTitle(window_, ("globe (recording " + *name + ")").c_str());
        HostDiagnostic("recording into " + *name);
    }

    void StopRecording() {
        std::string error;
        const std::string name = recorder_.Path();
        if (recorder_.Finish(error))
            HostDiagnostic("recording saved as " + name);
        else
            HostDiagnostic(error);
        if (window_ != nullptr) SDL_SetWindowTitle(window_, "globe");
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
    const Framebuffer* screen_ = nullptr;
    bool paced_ = true;
    Pace pace_;
    GifRecorder recorder_;
};

// Brings SDL's video up on `driver` (nullptr: SDL's own choice); true if that is a real display.
bool StartVideo(const char* driver) {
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
    const char* candidates[3];
    int count = 0;
    if (Set("DISPLAY")) candidates[count++] = "x11";
    if (Set("WAYLAND_DISPLAY")) candidates[count++] = "wayland";
    if (HostCanReadWrite("/dev/dri/card0")) candidates[count++] = "kmsdrm";
    for (int i = 0; i < count; ++i)
        if (StartVideo(candidates[i])) return &adapter;
    return nullptr;
}
