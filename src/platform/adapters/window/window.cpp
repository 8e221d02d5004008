// The window adapter on SDL2: the screen shown in a desktop window at the largest whole factor
// that fits (an EGA screen filling the same 4:3 picture), paced at 60 frames a second, with the
// PC keyboard, Alt+Enter, and PrtSc and Shift+PrtSc noted for the capture sinks; through a GPU renderer, or on the CPU into the window
// surface where there is no GPU. The only code that links SDL2, with x11.cpp.
#include "platform/adapters/window/window.h"

#define SDL_MAIN_HANDLED  // the program's own main, not SDL's
#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/capture_requests.h"
#include "platform/console.h"
#include "platform/console_feed.h"
#include "platform/cp437.h"
#include "platform/fit.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/pacing.h"
#include "platform/adapters/window/window_keys.h"
#include "platform/adapters/window/x11.h"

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

bool SoftwareGlRenderer(const char* text) {
    if (text == nullptr) return false;
    const std::string_view gl(text);
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast"})
        if (gl.find(soft) != std::string_view::npos) return true;
    return false;
}

// Whether the window's GL would draw on the CPU (one of Mesa's software rasterisers, which SDL
// reports as accelerated, so the GL renderer string decides). A bare context answers this far
// sooner than a whole renderer would. False for a window without OpenGL.
bool GlRendersOnTheCpu(SDL_Window* window) {
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const bool soft = glGetString != nullptr &&
                      SoftwareGlRenderer(reinterpret_cast<const char*>(glGetString(kGlRenderer)));
    SDL_GL_DeleteContext(context);
    return soft;
}

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && std::string_view(info.name) == "software";
}

class Window final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const GraphicsSettings& settings, int& width,
                      int& height) override {
        mode_ = &mode;
        rows_ = SquareRows(mode);
        pace_.paced = settings.pace == PaceChoice::Display;
        const std::string_view present = OwnSetting(settings, "GLOBE_PRESENT");
        const bool cpuOnly = present == "cpu";
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: crisp pixels
        int factor = 1;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            factor = WindowFactor(usable.w, usable.h, mode);
        const bool x11 = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
        const bool automatic = present.empty() || present == "auto";
        // Without a GPU the renderer costs far more than drawing the changes ourselves. An X
        // server without direct rendering (Xvfb, VNC, a remote desktop) tells at once.
        bool cpu = cpuOnly || (automatic && x11 && !X11RendersDirectly(HostSetting("DISPLAY")));
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (!cpu) flags |= RendererWindowFlags();
        if (OwnSetting(settings, "GLOBE_FULLSCREEN") == "1") flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (x11) GuardX11Creation();
        window_ = SDL_CreateWindow("globe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   mode.width * factor, rows_ * factor, flags);
        if (window_ != nullptr) {
            SDL_SetWindowMinimumSize(window_, mode.width / 2, rows_ / 2);
            // Otherwise the GL renderer's name tells (Mesa's rasterisers claim to be accelerated).
            cpu = cpu || (automatic && GlRendersOnTheCpu(window_));
            if (!cpu) OpenRenderer();
            // SDL's own software renderer is no better than the surface either.
            if (renderer_ != nullptr && automatic && IsSoftwareRenderer(renderer_)) CloseRenderer();
            if (renderer_ == nullptr && !OpenSurface() && !cpuOnly) OpenRenderer();
        }
        if (x11) EndX11CreationGuard();
        if (texture_ == nullptr && surface_ == nullptr) {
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
        ShowTitle();
        ShowAtPace(
            pace_, HostNow, [&] { Present(screen); },
            [&](double deadline) { WaitUntil(deadline); });
    }

    void PumpInput() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Handle(event);
    }

    void Close() override {
        CloseRenderer();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        window_ = nullptr;
        surface_ = nullptr;
        screen_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

  private:
    void OpenRenderer() {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (renderer_ == nullptr)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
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
    }

    // The window surface, drawn on the CPU; SDL must not back it with a texture of its own.
    // False if there is none with 32-bit pixels.
    bool OpenSurface() {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        surface_ = SDL_GetWindowSurface(window_);
        if (surface_ == nullptr || surface_->format->BytesPerPixel != 4) {
            surface_ = nullptr;
            return false;
        }
        for (int i = 0; i < 16; ++i)
            colours_[i] = SDL_MapRGB(surface_->format, kDefaultPalette[i].r, kDefaultPalette[i].g,
                                     kDefaultPalette[i].b);
        onWindow_.clear();  // nothing of ours on it yet: the first frame is drawn whole
        return true;
    }

    void Present(const Framebuffer& screen) {
        if (surface_ != nullptr) {
            PresentOnCpu(screen);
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

    // The window surface path: scale on the CPU and send only the rectangle that changed since
    // the frame on the window (the dots that went away and those that appeared). After a resize,
    // an expose or a shrink below 1x the whole window is drawn and sent again.
    void PresentOnCpu(const Framebuffer& screen) {
        if (surface_ == nullptr) return;
        const Fit fit = FitPicture(surface_->w, surface_->h, *mode_);
        const bool whole = onWindow_.size() != screen.Size() || fit.factor == 0;
        PixelRect part{0, 0, screen.width - 1, rows_ - 1};
        if (!whole) {
            const PixelRect changed = ChangedRect(onWindow_.data(), screen.pixels, screen.width,
                                                  screen.height, screen.pitch);
            if (changed.Empty()) return;
            part = PictureRowsOf(changed, screen.height, rows_);
        }
        if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return;
        auto* base = static_cast<std::uint8_t*>(surface_->pixels);
        if (whole) SDL_memset(base, 0, static_cast<std::size_t>(surface_->h) * surface_->pitch);
        auto* picture = reinterpret_cast<std::uint32_t*>(
            base + static_cast<std::size_t>(fit.y) * surface_->pitch +
            static_cast<std::size_t>(fit.x) * 4);
        if (fit.factor == 0)
            Shrink(screen, fit, picture);
        else if (whole)
            ScaleToPixels(screen, rows_, fit.factor, part, colours_, picture, surface_->pitch);
        else  // the surface still shows the last frame: only the dots that moved are drawn
            ScaleChangesToPixels(screen, onWindow_.data(), rows_, fit.factor, part, colours_,
                                 picture, surface_->pitch);
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
        if (whole) {
            SDL_UpdateWindowSurface(window_);
        } else {
            const SDL_Rect sent{fit.x + part.left * fit.factor, fit.y + part.top * fit.factor,
                                (part.right - part.left + 1) * fit.factor,
                                (part.bottom - part.top + 1) * fit.factor};
            SDL_UpdateWindowSurfaceRects(window_, &sent, 1);
        }
        onWindow_.assign(screen.pixels, screen.pixels + screen.Size());
    }

    // A window smaller than the picture: nearest pixels, keeping the shape.
    void Shrink(const Framebuffer& screen, const Fit& fit, std::uint32_t* picture) {
        for (int y = 0; y < fit.h; ++y) {
            const int t = static_cast<int>(static_cast<long long>(y) * rows_ / fit.h);
            const std::uint8_t* src =
                screen.pixels +
                static_cast<std::size_t>(SourceRow(t, screen.height, rows_)) * screen.pitch;
            auto* row =
                reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(picture) +
                                                 static_cast<std::size_t>(y) * surface_->pitch);
            for (int x = 0; x < fit.w; ++x)
                row[x] = colours_[src[static_cast<long long>(x) * screen.width / fit.w] & 0x0F];
        }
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
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && surface_ != nullptr)
                    OpenSurface();  // the old surface is gone; the next frame is drawn whole
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED && screen_ != nullptr) {
                    // The X server keeps no copy of the window's content: send it all again.
                    onWindow_.clear();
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
        SDL_SetWindowTitle(window_,
                           titled_.empty() ? "globe" : ("globe (recording " + titled_ + ")").c_str());
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // the GPU path: a streaming texture, scaled by SDL
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* surface_ = nullptr;      // the CPU path: the window surface, drawn by us
    std::uint32_t colours_[16] = {};      // the palette in the surface's pixel format
    std::vector<std::uint8_t> onWindow_;  // the frame the surface shows; empty: draw it whole
    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
    const Framebuffer* screen_ = nullptr;
    Pace pace_;
    std::string titled_;  // the recording the title names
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

std::span<const Setting> WindowSettings() {
    static constexpr Setting kSettings[] = {
        {"GLOBE_FULLSCREEN", "--fullscreen", true, "0|1", "start the window in fullscreen",
         ParseOwnWord},
        {"GLOBE_PRESENT", "--present", false, "auto|gpu|cpu",
         "how the window shows frames (auto: cpu without a GPU)", ParseOwnWord},
    };
    return kSettings;
}
