// The window adapter on SDL2: the screen shown in a desktop window at the largest whole factor
// that fits (an EGA screen filling the same 4:3 picture), paced at 60 frames a second, with the
// PC keyboard and Alt+Enter; PrtSc and Shift+PrtSc are noted for the capture sinks. Frames go
// through one presenter (presenter.h): the GPU renderer (gpu.h), or on the CPU where there is
// no GPU (surface.h); present_choice.h decides which to try.
#include "platform/adapters/window/window.h"

#define SDL_MAIN_HANDLED  // the program's own main, not SDL's
#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adapters/window/gpu.h"
#include "platform/adapters/window/present_choice.h"
#include "platform/adapters/window/surface.h"
#include "platform/adapters/window/wayland.h"
#include "platform/adapters/window/window_keys.h"
#include "platform/adapters/window/x11_window.h"
#include "platform/adapters/x11/connection.h"
#include "platform/adapters/x11/queries.h"
#include "platform/core/capture_requests.h"
#include "platform/core/console.h"
#include "platform/core/console_feed.h"
#include "platform/core/cp437.h"
#include "platform/core/fit.h"
#include "platform/core/graphics.h"
#include "platform/core/host.h"
#include "platform/core/pacing.h"
#include "platform/core/setting_table.h"

namespace {

constexpr Word<PresentWay> kPresentWords[] = {
    {"auto", PresentWay::Auto}, {"gpu", PresentWay::Gpu}, {"cpu", PresentWay::Cpu}};

struct WindowValues {
    Given<bool> fullscreen;
    Given<long> scale;  // not given: the largest whole factor the desktop has room for
    // Keys of the user's choosing that save and record, for desktops that take PrtSc themselves.
    Given<PcKey> saveKey, recordKey;
    Given<long> monitor = {false, "", 1};  // counted from 1
    Given<PresentWay> present;
};

WindowValues& Own(RunSettings& s) {
    return OwnSettings<WindowValues>(s);
}

const std::string kFlagValue = WordsOf(kFlagWords), kPresentValue = WordsOf(kPresentWords);
const Setting kFullscreen{"GLOBE_FULLSCREEN",
                          "--fullscreen",
                          true,
                          kFlagValue.c_str(),
                          "start the window in fullscreen",
                          [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                              return ParseWord(v, kFlagWords, Own(s).fullscreen, e);
                          }};
const Setting kScale{"GLOBE_SCALE",
                     "--scale",
                     false,
                     "N",
                     "open the window at N times 640x480 (resizing still refits)",
                     [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                         return ParseNumber(v, "a whole scale", 1, 16, Own(s).scale, e);
                     }};
const Setting kSaveKey{"GLOBE_SAVE_KEY",
                       "--save-key",
                       false,
                       "KEY",
                       "a key that saves the screen as PrtSc does (named as in --keys; no "
                       "longer delivered)",
                       [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                           return ParseKey(v, Own(s).saveKey, e);
                       }};
const Setting kRecordKey{"GLOBE_RECORD_KEY",
                         "--record-key",
                         false,
                         "KEY",
                         "a key that starts and stops recording as Shift+PrtSc does",
                         [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                             return ParseKey(v, Own(s).recordKey, e);
                         }};
const Setting kMonitor{"GLOBE_MONITOR",
                       "--monitor",
                       false,
                       "N",
                       "open the window, fullscreen or not, on monitor N (the first is 1; "
                       "--video list lists them)",
                       [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                           return ParseNumber(v, "a monitor number", 1, 64, Own(s).monitor, e);
                       }};
const Setting kPresent{"GLOBE_PRESENT",
                       "--present",
                       false,
                       kPresentValue.c_str(),
                       "how the window shows frames (auto: cpu without a GPU)",
                       [](const Setting&, std::string_view v, RunSettings& s, SettingError& e) {
                           return ParseWord(v, kPresentWords, Own(s).present, e);
                       }};

bool IsRealDisplay(const char* driver) {
    if (driver == nullptr) return false;
    for (std::string_view real : {"x11", "wayland", "kmsdrm", "cocoa", "windows"})
        if (real == driver) return true;
    return false;
}

class Window final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const RunSettings& settings, int& width,
                      int& height) override {
        mode_ = &mode;
        rows_ = SquareRows(mode);
        pace_ = PaceFor(settings.pace == PaceChoice::Paced, settings.fps);
        const WindowValues& own = OwnSettings<WindowValues>(settings);
        const PresentWay present = own.present.value;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: crisp pixels
        // The monitor asked for, counted from 1; one that is not there is a bad setting.
        const int monitors = SDL_GetNumVideoDisplays();
        const int display = static_cast<int>(own.monitor.value) - 1;
        if (display >= std::max(monitors, 1)) {
            HostDiagnostic(SettingAsGiven(kMonitor, own.monitor.text) + ": there " +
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
            // In step with the display only at a pace it can show: each present would wait for
            // a refresh, and the loop could go no faster than the display.
            const bool inStep = pace_.paced && settings.fps <= DisplayRefreshHz(window_);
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
        StartPace(pace_, HostNow());
        lastVblank_ = due_ = HostNow();
        return grOk;
    }

    void FrameDone(const Framebuffer& screen) override {
        HidePointerWhenIdle();
        screen_ = &screen;
        ShowTitle();
        const double refreshHz = presenter_->VsyncHz();
        if (refreshHz > 0 && pace_.paced) {
            // In step with the display: handed over in the refresh before the one it is due at.
            WaitUntil(VsyncHandOver(lastVblank_, due_, refreshHz));
            presenter_->Show(screen);
            lastVblank_ = HostNow();
            WaitUntil(VsyncSettle(due_, lastVblank_, refreshHz));
            due_ = PacedDeadline(pace_, HostNow());
            return;
        }
        ShowAtPace(
            pace_, HostNow, [&] { presenter_->Show(screen); },
            [&](double deadline) { WaitUntil(deadline); });
    }

    // The frame that read Esc, or the one the break ended: on the window until it goes.
    void ShowLast(const Framebuffer& screen) override {
        if (X11DisplayLost()) return;
        screen_ = &screen;
        presenter_->Show(screen);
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
            case PresenterKind::X11Fills: return x11Fills_;
            case PresenterKind::SurfaceTiles: return surfaceTiles_;
        }
        return surfaceTiles_;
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
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && presenter_ != nullptr)
                    presenter_->Resized();
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED && presenter_ != nullptr &&
                    screen_ != nullptr) {
                    // The X server keeps no copy of the window's content: send it all again.
                    presenter_->Exposed();
                    presenter_->Show(*screen_);
                }
                break;
            case SDL_MOUSEMOTION:
                lastMotion_ = HostNow();
                if (!Fullscreen()) SDL_ShowCursor(SDL_ENABLE);
                break;
            case SDL_KEYDOWN: {
                MappedKey key = MapKeyDown(event.key.keysym.sym, event.key.keysym.scancode,
                                           event.key.keysym.mod);
                if (key.action == KeyAction::Deliver) key.action = Bound(key);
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

    // What a key that would be delivered does instead: save or record, if it is chosen for that.
    KeyAction Bound(const PcKey& key) const {
        auto same = [&](const PcKey& chosen) {
            return chosen.count == key.count && chosen.count > 0 &&
                   chosen.codes[0] == key.codes[0] && chosen.codes[1] == key.codes[1];
        };
        if (same(saveKey_)) return KeyAction::SaveScreen;
        if (same(recordKey_)) return KeyAction::ToggleRecording;
        return KeyAction::Deliver;
    }

    bool Fullscreen() const {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }

    // The pointer does not stand over the picture: hidden in fullscreen, and in a window once it
    // has not moved for a second (a move shows it again).
    void HidePointerWhenIdle() {
        if (SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE &&
            (Fullscreen() || HostNow() - lastMotion_ >= kPointerIdle))
            SDL_ShowCursor(SDL_DISABLE);
    }

    void ToggleFullscreen() {
        SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
    GpuPresenter gpu_{false}, anyRenderer_{true};
    X11FillsPresenter x11Fills_;
    SurfaceTilesPresenter surfaceTiles_;
    Presenter* presenter_ = nullptr;  // the one of them that shows the frames
    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
    const Framebuffer* screen_ = nullptr;
    Pace pace_;
    double lastVblank_ = 0;  // when the last present returned: a refresh, with vsync
    double due_ = 0;         // when the next frame is due, on the 60-a-second beat
    std::string titled_;     // the recording the title names
    static constexpr double kPointerIdle = 1.0;  // seconds without motion that hide the pointer
    double lastMotion_ = 0;
    PcKey saveKey_, recordKey_;  // chosen to save and record besides PrtSc; count 0: none
};

// The depth of an X screen passed over as too shallow for the 16 colours, 0 if none was; said on
// the way to the report, or in --video list (describing).
int colourMapDepth = 0;
bool describing = false;
std::string ColourMapRefusal() {
    return "the display is " + std::to_string(colourMapDepth) +
           "-bit with a colour map, on which the window cannot show the 16 colours exactly: it "
           "needs 15 bits or more";
}

// Brings SDL's video up on `driver` (nullptr: SDL's own choice); true if that is a real display.
bool StartVideo(const char* driver) {
    const char* named = driver != nullptr ? driver : HostEnvironment("SDL_VIDEODRIVER");
    if (named != nullptr && std::string_view(named) == "wayland" && !WaylandOffersASeat())
        return false;  // SDL would crash in its start-up there
    if (driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    // Before SDL connects: an X server that dies from the first request on ends the process
    // plainly, never through Xlib's own exit. Harmless if SDL picks another driver.
    WatchX11Connection();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // With no display SDL falls back to its offscreen or dummy driver: that is no screen.
    const char* current = SDL_GetCurrentVideoDriver();
    // An 8-bit X screen: SDL takes no visual with a colour map, and on the DirectColor one
    // beside it the 16 colours come out wrong. Asked once SDL is connected: a display that
    // never answers holds SDL's connection, not this one.
    if (std::string_view(current) == "x11") {
        if (const int depth = X11ColourMapDepth(HostEnvironment("DISPLAY")); depth > 0) {
            colourMapDepth = depth;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
    }
    if (IsRealDisplay(current)) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

bool IsSet(const char* name) {
    const char* value = HostEnvironment(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

Adapter* ProbeWindow(const RunSettings&) {
    static Window adapter;
    // SDL must leave SIGINT and SIGTERM to the console service's break key.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (IsSet("SDL_VIDEODRIVER")) return StartVideo(nullptr) ? &adapter : nullptr;
    // Only ask for a display that the environment points at. Probing blindly makes the
    // libraries print their own complaints on the text screen, which must stay untouched.
    const char* candidates[4];
    int count = 0;
#ifdef _WIN32
    candidates[count++] = "windows";  // a Windows desktop is always there
#endif
    if (IsSet("DISPLAY")) candidates[count++] = "x11";
    if (IsSet("WAYLAND_DISPLAY")) candidates[count++] = "wayland";
    if (HostCanReadWrite("/dev/dri/card0")) candidates[count++] = "kmsdrm";
    colourMapDepth = 0;
    for (int i = 0; i < count; ++i)
        if (StartVideo(candidates[i])) return &adapter;
    if (colourMapDepth > 0 && !describing) HostDiagnostic(ColourMapRefusal());
    return nullptr;
}

std::string DescribeWindow(const RunSettings& settings) {
    describing = true;
    const bool found = ProbeWindow(settings) != nullptr;
    describing = false;
    if (!found) {
        if (colourMapDepth > 0) return "cannot start: " + ColourMapRefusal();
        if (!IsSet("SDL_VIDEODRIVER") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
            return "cannot start: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return "cannot start: the display the environment names cannot be reached";
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    std::string text = "can start: a window on " + driver;
    if (driver == "x11") {
        text += std::string(" display ") + HostEnvironment("DISPLAY");
        if (!X11RendersDirectly(HostEnvironment("DISPLAY")))
            text += ", drawn on the CPU (the X server renders nothing directly)";
    }
    // The monitors, as --monitor counts them.
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        text += (i == 0 ? "; monitors: " : ", ") + std::to_string(i + 1) + " (" +
                std::to_string(bounds.w) + "x" + std::to_string(bounds.h) + ")";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return text;
}

SettingRows WindowSettings() {
    static const Setting* const kRows[] = {&kFullscreen, &kScale,   &kMonitor,
                                           &kPresent,    &kSaveKey, &kRecordKey};
    return kRows;
}
