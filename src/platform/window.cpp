// The window adapter on SDL2: a 640x480 16-colour screen shown in a desktop window, scaled by
// whole factors, paced at 60 frames a second, with the PC keyboard. Found by detection when SDL
// reaches a real display; the graphics service calls it through adapter.h.
#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "adapter.h"
#include "console_feed.h"
#include "cp437.h"
#include "graphics.h"
#include "png_writer.h"
#include "window_keys.h"
#include "x11_lost.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kFramePeriod = 1.0 / 60.0;

bool IsRealDisplay(const char* driver) {
    if (driver == nullptr) return false;
    for (std::string_view real : {"x11", "wayland", "kmsdrm", "cocoa", "windows"})
        if (real == driver) return true;
    return false;
}

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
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
    const char* DriverName() const override { return "EGAVGA"; }

    std::int16_t Open(const GraphicsSettings& settings, int& width, int& height) override {
        pace_ = settings.pace;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: crisp pixels
        int scale = 1;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale = std::max(1, std::min(usable.w * 9 / 10 / kWidth, usable.h * 9 / 10 / kHeight));
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | RendererWindowFlags();
        if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("globe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kWidth * scale, kHeight * scale, flags);
        if (window_ == nullptr) return grNotDetected;
        SDL_SetWindowMinimumSize(window_, kWidth / 2, kHeight / 2);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (renderer_ == nullptr)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ != nullptr)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
        if (texture_ == nullptr) {
            Close();
            return grNotDetected;
        }
        for (int i = 0; i < 16; ++i)
            palette_[i] = 0xFF000000u | (Uint32{kDefaultPalette[i].r} << 16) |
                          (Uint32{kDefaultPalette[i].g} << 8) | kDefaultPalette[i].b;
        SDL_StartTextInput();
        width = kWidth;
        height = kHeight;
        nextPresent_ = Now();
        return grOk;
    }

    void FrameDone(const Framebuffer& screen) override {
        screen_ = &screen;
        if (pace_ == PaceChoice::Free) {
            // Unpaced: show the newest whole frame once per refresh, never wait.
            const double now = Now();
            if (now >= nextPresent_) {
                Upload(screen);
                Show();
                nextPresent_ = now + kFramePeriod;
            }
            return;
        }
        Upload(screen);
        Show();
        // Hold the next frame's drawing until this one has been up for a 60th of a second.
        nextPresent_ += kFramePeriod;
        const double now = Now();
        if (nextPresent_ < now - kFramePeriod) nextPresent_ = now;  // fell behind: restart the beat
        WaitUntil(nextPresent_);
    }

    void PumpInput() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Handle(event);
    }

    void Close() override {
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
    // Expands the indexed frame through the palette into the texture, once per frame shown.
    void Upload(const Framebuffer& screen) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < screen.height; ++y) {
                const std::uint8_t* src =
                    screen.pixels + static_cast<std::size_t>(y) * screen.pitch;
                Uint32* dst = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) +
                                                        static_cast<std::size_t>(y) * pitch);
                for (int x = 0; x < screen.width; ++x) dst[x] = palette_[src[x] & 0x0F];
            }
            SDL_UnlockTexture(texture_);
        }
    }

    // Puts the texture on the window, scaled and centred on black.
    void Show() {
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        SDL_Rect dest;
        const int factor = std::min(outW / kWidth, outH / kHeight);
        if (factor >= 1) {
            dest.w = kWidth * factor;
            dest.h = kHeight * factor;
        } else {  // smaller than the screen: shrink to fit, keeping the shape
            const double f =
                std::min(static_cast<double>(outW) / kWidth, static_cast<double>(outH) / kHeight);
            dest.w = std::max(1, static_cast<int>(kWidth * f));
            dest.h = std::max(1, static_cast<int>(kHeight * f));
        }
        dest.x = (outW - dest.w) / 2;
        dest.y = (outH - dest.h) / 2;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
        SDL_RenderPresent(renderer_);
    }

    // Sleeps until `deadline`, handling window and key events as they come; never spins.
    void WaitUntil(double deadline) {
        while (true) {
            const double left = deadline - Now();
            if (left <= 0) break;
            if (left > 0.002) {
                SDL_Event event;
                if (SDL_WaitEventTimeout(&event, static_cast<int>((left - 0.001) * 1000)))
                    Handle(event);
            } else {
                timespec pause{0, static_cast<long>(left * 1e9)};
                nanosleep(&pause, nullptr);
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
                    case KeyAction::None: break;
                }
                break;
            }
            case SDL_TEXTINPUT: {
                if (!TextInputDelivered(SDL_GetModState())) break;
                const std::string_view text(event.text.text);
                for (std::size_t i = 0; i < text.size();) {
                    const std::size_t n = std::max<std::size_t>(
                        1, Utf8SequenceLength(static_cast<unsigned char>(text[i])));
                    // A character without a code page 437 code is dropped, as the PC could not type
                    // it.
                    if (auto code = Utf8CharToCp437(text.substr(i, n))) QueueKey(*code);
                    i += n;
                }
                break;
            }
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
        for (int n = 1; n < 100000; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "globe-%04d.png", n);
            const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                std::fprintf(stderr, "globe: cannot save the screen: %s: %s\n", name,
                             std::strerror(errno));
                return;
            }
            close(fd);  // the name is ours now; the writer fills it
            std::string error;
            if (WritePalettePng(name, *screen_, error))
                std::fprintf(stderr, "globe: screen saved as %s\n", name);
            else
                std::fprintf(stderr, "globe: %s\n", error.c_str());
            return;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Uint32 palette_[16] = {};
    const Framebuffer* screen_ = nullptr;
    PaceChoice pace_ = PaceChoice::Display;
    double nextPresent_ = 0;
};

// Brings SDL's video up on `driver` (nullptr: SDL's own choice); true if that is a real display.
bool StartVideo(const char* driver) {
    if (driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // With no display SDL falls back to its offscreen or dummy driver: that is no screen.
    const char* current = SDL_GetCurrentVideoDriver();
    if (IsRealDisplay(current)) {
        if (std::string_view(current) == "x11") WatchX11Connection();
        return true;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

}  // namespace

Adapter* FindWindowAdapter() {
    static Window adapter;
    // SDL must leave SIGINT and SIGTERM to the console service's break key.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen != nullptr && *chosen != '\0')
        return StartVideo(nullptr) ? &adapter : nullptr;
    // Only ask for a display that the environment points at. Probing blindly makes the
    // libraries print their own complaints on the text screen, which must stay untouched.
    const char* candidates[3];
    int count = 0;
    if (const char* x = std::getenv("DISPLAY"); x != nullptr && *x != '\0')
        candidates[count++] = "x11";
    if (const char* w = std::getenv("WAYLAND_DISPLAY"); w != nullptr && *w != '\0')
        candidates[count++] = "wayland";
    if (access("/dev/dri/card0", R_OK | W_OK) == 0) candidates[count++] = "kmsdrm";
    for (int i = 0; i < count; ++i)
        if (StartVideo(candidates[i])) return &adapter;
    return nullptr;
}
