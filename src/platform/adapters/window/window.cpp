// The window adapter on SDL2: the screen shown in a desktop window at the largest whole factor
// that fits (an EGA screen filling the same 4:3 picture), at the run's pace, with the PC
// keyboard and Alt+Enter; PrtSc and Shift+PrtSc are noted for the capture sinks. The screen
// loop hands each change to one presenter (presenter.h): the GPU renderer (gpu.h), or on the
// CPU where there is no GPU, on X11 (x11_window.h) or the SDL surface (surface.h);
// present_choice.h decides which to try. Finding a display is display.cpp.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adapters/window/gpu.h"
#include "platform/adapters/window/pointer.h"
#include "platform/adapters/window/present_choice.h"
#include "platform/adapters/window/surface.h"
#include "platform/adapters/window/window_adapter.h"
#include "platform/adapters/window/window_keys.h"
#include "platform/adapters/window/window_settings.h"
#include "platform/adapters/window/x11_window.h"
#include "platform/core/capture_requests.h"
#include "platform/core/console.h"
#include "platform/core/console_feed.h"
#include "platform/core/cp437.h"
#include "platform/core/fit.h"
#include "platform/core/graphics.h"
#include "platform/core/host.h"
#include "platform/core/monitor_setting.h"
#include "platform/core/screen_loop.h"
#include "platform/core/setting_table.h"
#include "platform/core/settings.h"
#include "platform/x11/connection.h"
#include "platform/x11/queries.h"

namespace {

// The longest wait that is one sleep (a frame at 60 a second is 1/60 s).
constexpr double kOneSleep = 1.0 / 30;

class Window final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const RunSettings& settings, int& width,
                      int& height) override {
        mode_ = &mode;
        rows_ = SquareRows(mode);
        const WindowValues& own = OwnSettings<WindowValues>(settings);
        const PresentWay present = own.present.value;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: crisp pixels
        // The monitor asked for, counted from 1; one that is not there is a bad setting.
        const int monitors = SDL_GetNumVideoDisplays();
        const Given<long>& monitor = OwnSettings<MonitorValues>(settings).monitor;
        const int display = static_cast<int>(monitor.value) - 1;
        if (display >= std::max(monitors, 1)) {
            HostDiagnostic(SettingAsGiven(kMonitor, monitor.text) + ": there " +
                           (monitors == 1 ? std::string("is 1 monitor")
                                          : "are " + std::to_string(monitors) + " monitors") +
                           " (globe --video list names them)");
            Halt(2);
        }
        int factor = 1;
        SDL_Rect usable{0, 0, 0, 0};
        const bool known = SDL_GetDisplayUsableBounds(display, &usable) == 0;
        if (known) factor = WindowFactor(usable.w, usable.h, mode);
        if (own.scale.set) factor = AskedFactor(own.scale, known, usable, mode);
        if (settings.customSize)
            HostDiagnostic(SettingAsGiven(kSizeSetting, std::to_string(settings.width) + "x" +
                                                            std::to_string(settings.height)) +
                           " sizes the headless screen only: the window shows " +
                           std::to_string(mode.width) + "x" + std::to_string(mode.height));
        // Never smaller than the picture at 1x where the desktop has room for it; on a smaller
        // desktop, half of it.
        const bool roomy = usable.w >= mode.width && usable.h >= rows_;
        const bool x11 = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
        // Without a GPU the renderer costs far more than drawing the changes ourselves. An X
        // server without direct rendering (Xvfb, VNC, a remote desktop) tells at once.
        const std::vector<PresenterKind> ways = PresentersToTry(
            present, x11,
            x11 && present == PresentWay::Auto && X11RendersDirectly(HostEnvironment("DISPLAY")));
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (UsesRenderer(ways.front())) flags |= RendererWindowFlags();
        if (own.fullscreen.value) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (x11) GuardX11Creation();
        window_ = SDL_CreateWindow("globe", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                   SDL_WINDOWPOS_CENTERED_DISPLAY(display), mode.width * factor,
                                   rows_ * factor, flags);
        if (window_ != nullptr) {
            SDL_SetWindowMinimumSize(window_, roomy ? mode.width : mode.width / 2,
                                     roomy ? rows_ : rows_ / 2);
            const bool inStep = InStepWithDisplay(settings.pace == PaceChoice::Paced, settings.fps,
                                                  DisplayRefreshHz(window_));
            for (PresenterKind way : ways) {
                Presenter& candidate = PresenterOf(way);
                const int errors = X11WindowProtocolErrors(window_);
                if (!candidate.Open(window_, mode, inStep)) continue;
                if (X11WindowProtocolErrors(window_) == errors) {
                    presenter_ = &candidate;
                    break;
                }
                candidate.Close();  // the X server refused part of it (a GL context, say)
            }
        }
        if (x11) EndX11CreationGuard();
        if (presenter_ == nullptr) {
            if (present != PresentWay::Auto && window_ != nullptr)
                HostDiagnostic(SettingAsGiven(kPresent, own.present.text) +
                               ": the window cannot show frames that way on this display");
            Close();
            return grNotDetected;
        }
        SDL_StartTextInput();
        saveKey_ = own.saveKey.value;
        recordKey_ = own.recordKey.value;
        lastMotion_ = HostNow();
        HidePointerWhenIdle();
        width = mode.width;
        height = mode.height;
        return grOk;
    }

    void FrameBoundary() override {
        HidePointerWhenIdle();
        ShowTitle();
    }

    bool Show(const Framebuffer& screen, const FrameChange& change) override {
        presenter_->Show(screen, change);
        return true;
    }

    // The frame that read Esc, or the one the break ended: on the window until it goes.
    bool ShowLast(const Framebuffer& screen, const FrameChange& change) override {
        return !X11DisplayLost() && Show(screen, change);
    }

    double VsyncHz() const override { return presenter_->VsyncHz(); }

    void Holding(bool) override { ShowTitle(); }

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
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

  private:
    // GLOBE_SCALE's factor, or the largest whole one that fits the usable desktop, with a note.
    int AskedFactor(const Given<long>& scale, bool known, const SDL_Rect& usable,
                    const ScreenMode& mode) {
        const int asked = static_cast<int>(scale.value);
        const int fits = std::max(1, std::min(usable.w / mode.width, usable.h / rows_));
        if (!known || asked <= fits) return asked;
        HostDiagnostic(SettingAsGiven(kScale, scale.text) +
                       " does not fit the desktop: the window opens at " + std::to_string(fits) +
                       "x");
        return fits;
    }

    void DestroyWindow() {
        if (presenter_ != nullptr) presenter_->Close();
        presenter_ = nullptr;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        window_ = nullptr;
    }

    Presenter& PresenterOf(PresenterKind kind) {
        switch (kind) {
            case PresenterKind::Gpu: return gpu_;
            case PresenterKind::AnyRenderer: return anyRenderer_;
            case PresenterKind::X11Fills: return X11Presenter();
            case PresenterKind::SurfaceTiles: return surfaceTiles_;
        }
        return surfaceTiles_;
    }

    // Sleeps until `deadline`, handling window and key events as they come; never spins.
    void Wait(double deadline) override {
        // A frame's wait at the pace is one sleep: the console pumps the window's events at
        // every frame, and waking for each as it comes costs more than it gives. A longer wait
        // (a slower pace, a hold) wakes for events as they come.
        if (deadline - HostNow() <= kOneSleep) {
            HostSleep(deadline - HostNow());
            return;
        }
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
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && presenter_ != nullptr) {
                    presenter_->Resized();
                    TheScreenLoop().ShowWholeNext();
                }
                // The X server keeps no copy of the window's content: send it all again.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED && presenter_ != nullptr)
                    TheScreenLoop().ShowWholeAgain();
                break;
            case SDL_MOUSEMOTION:
                lastMotion_ = HostNow();
                if (!Fullscreen()) SDL_ShowCursor(SDL_ENABLE);
                break;
            case SDL_KEYDOWN: {
                keyDownMod_ = event.key.keysym.mod;
                MappedKey key = MapKeyDown(event.key.keysym.sym, event.key.keysym.scancode,
                                           event.key.keysym.mod);
                if (key.action == KeyAction::Deliver) key.action = Bound(key);
                switch (key.action) {
                    case KeyAction::Deliver: QueueKey(key); break;
                    case KeyAction::Break: NoteBreak(); break;
                    case KeyAction::Hold:
                        if (!event.key.repeat) NoteHold();
                        break;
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
                // By the modifiers of the key that typed it: by the time a queued text event is
                // handled, Alt may have been let go (Alt+X would then also type an x).
                if (TextInputDelivered(keyDownMod_))
                    for (char code : Utf8ToCp437(event.text.text)) {
                        const PcKey typed = PcChar(static_cast<unsigned char>(code));
                        switch (Bound(typed)) {
                            case KeyAction::SaveScreen: RequestScreenSave(); break;
                            case KeyAction::ToggleRecording: RequestRecordingToggle(); break;
                            default: QueueKey(typed); break;
                        }
                    }
                break;
            default: break;
        }
    }

    KeyAction Bound(const PcKey& key) const { return BoundKeyAction(key, saveKey_, recordKey_); }

    bool Fullscreen() const {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }

    // The pointer does not stand over the picture: hidden in fullscreen, and in a window once it
    // has not moved for a second (a move shows it again).
    void HidePointerWhenIdle() {
        if (SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE &&
            PointerHidden(Fullscreen(), HostNow(), lastMotion_))
            SDL_ShowCursor(SDL_DISABLE);
    }

    void ToggleFullscreen() {
        SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // "globe", which file Shift+PrtSc records into, and whether the run is held. ASCII only:
    // SDL 2.26 on X11 mangles other characters in the title.
    void ShowTitle() {
        if (window_ == nullptr) return;
        std::string title = "globe";
        if (!RecordingInto().empty()) title += " (recording " + RecordingInto() + ")";
        if (Held()) title += " - held: press a key to go on";
        if (title == titled_) return;
        titled_ = title;
        SDL_SetWindowTitle(window_, titled_.c_str());
    }

    SDL_Window* window_ = nullptr;
    GpuPresenter gpu_{false}, anyRenderer_{true};
    SurfaceTilesPresenter surfaceTiles_;
    Presenter* presenter_ = nullptr;  // the one of them that shows the frames
    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
    std::string titled_;  // the title shown
    double lastMotion_ = 0;
    Uint16 keyDownMod_ = 0;      // the modifiers of the last key pressed
    PcKey saveKey_, recordKey_;  // chosen to save and record besides PrtSc; count 0: none
};

}  // namespace

Adapter& TheWindow() {
    static Window adapter;
    return adapter;
}
