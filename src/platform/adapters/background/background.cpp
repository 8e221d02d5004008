// The Wayland background: on a compositor with wlr-layer-shell, a surface on the background layer
// of each output (or of --monitor N's), anchored to its four edges, under every window, taking
// no keyboard and no pointer, showing the frame at the largest whole factor that fits, centred
// on black. Drawn on the CPU into two shared-memory buffers an output, only what changed drawn
// and marked damaged. An output gets the next frame once the compositor has shown its last (its
// frame callback), so one that shows nothing is sent nothing; outputs that come and go are
// followed. It ends with status 0, writing nothing, on SIGTERM, SIGINT or SIGHUP, as the saver.
#include "platform/adapters/background/background.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/adapters/background/background_draw.h"
#include "platform/core/console.h"
#include "platform/core/fit.h"
#include "platform/core/graphics.h"
#include "platform/core/host.h"
#include "platform/core/monitor_setting.h"
#include "platform/core/pixels.h"
#include "platform/core/setting_table.h"
// wayland-scanner's code for the protocol (the build makes it); it names an argument
// "namespace", which C++ keeps for itself.
#define namespace layer_namespace
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#undef namespace

namespace {

volatile std::sig_atomic_t quit = 0;
extern "C" void OnBackgroundQuit(int) {
    quit = 1;
}

constexpr int kBuffers = 2;

// One of an output's buffers (XRGB8888, the output's size) and the screen drawn into it.
struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;                // the compositor may still read it
    std::vector<std::uint8_t> holds;  // empty: nothing drawn yet
};

struct Output {
    std::uint32_t name = 0;  // the registry's
    int index = 0;           // as --monitor counts: in the order the compositor announced them
    wl_output* output = nullptr;
    int modeWidth = 0, modeHeight = 0;  // its current mode, for --video list
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wl_callback* frame = nullptr;  // set while the frame last committed is not yet shown
    int width = 0, height = 0;     // as the compositor configured the surface; 0: not yet
    Fit fit{};
    void* memory = MAP_FAILED;
    std::size_t bytes = 0;
    wl_shm_pool* pool = nullptr;
    Buffer buffers[kBuffers];
    const Buffer* committed = nullptr;  // the one last committed, whose screen the output shows
};

class Background;

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version);
void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name);
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t, const char*, const char*, std::int32_t) {}
void OnMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
            std::int32_t) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    auto* o = static_cast<Output*>(data);
    o->modeWidth = width;
    o->modeHeight = height;
}
void OnOutputDone(void*, wl_output*) {}
void OnScale(void*, wl_output*, std::int32_t) {}
void OnText(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnOutputDone,
                                            OnScale,    OnText, OnText};

void OnRelease(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}
const wl_buffer_listener kBufferListener = {OnRelease};

void OnFrameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto* o = static_cast<Output*>(data);
    wl_callback_destroy(callback);
    o->frame = nullptr;
}
const wl_callback_listener kFrameListener = {OnFrameDone};

void OnConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                 std::uint32_t width, std::uint32_t height);
void OnClosed(void* data, zwlr_layer_surface_v1*);
const zwlr_layer_surface_v1_listener kLayerListener = {OnConfigure, OnClosed};

class Background final : public Adapter {
  public:
    // Reaches the compositor and what the background needs of it; why not, else "".
    std::string Connect(const RunSettings& settings) {
        monitor_ = OwnSettings<MonitorValues>(settings).monitor;
        if (HostEnvironment("WAYLAND_DISPLAY") == nullptr &&
            HostEnvironment("WAYLAND_SOCKET") == nullptr)
            return "no Wayland compositor (WAYLAND_DISPLAY is not set)";
        display_ = wl_display_connect(nullptr);
        if (display_ == nullptr)
            return "the Wayland compositor that WAYLAND_DISPLAY names cannot be reached";
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        // The globals, then the outputs' modes.
        if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0)
            return Refused("the Wayland compositor closed the connection");
        if (compositor_ == nullptr || shm_ == nullptr)
            return Refused("the Wayland compositor offers no shared-memory surfaces");
        if (layerShell_ == nullptr)
            return Refused(
                "the Wayland compositor has no layer shell (zwlr_layer_shell_v1; sway and the "
                "other wlroots desktops have it)");
        const int count = static_cast<int>(outputs_.size());
        if (monitor_.set && monitor_.value > count)
            return Refused(SettingAsGiven(kMonitor, monitor_.text) + ": there " +
                           (count == 1 ? std::string("is 1 output")
                                       : "are " + std::to_string(count) + " outputs") +
                           " (globe --video list names them)");
        return "";
    }

    // The outputs, for --video list.
    std::string Outputs() const {
        std::string text;
        for (const auto& o : outputs_)
            text += (text.empty() ? "; outputs: " : ", ") + std::to_string(o->index + 1) + " (" +
                    std::to_string(o->modeWidth) + "x" + std::to_string(o->modeHeight) + ")";
        return text;
    }

    std::int16_t Open(const ScreenMode& mode, const RunSettings&, int& width,
                      int& height) override {
        mode_ = &mode;
        rows_ = SquareRows(mode);
        opened_ = true;
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, OnBackgroundQuit);
        for (const auto& o : outputs_)
            if (Shows(*o)) MakeSurface(*o);
        wl_display_roundtrip(display_);  // the surfaces' sizes
        width = mode.width;
        height = mode.height;
        return grOk;
    }

    void FrameBoundary() override { Pump(HostNow()); }

    bool Show(const Framebuffer& screen, const FrameChange&) override {
        for (const auto& o : outputs_) ShowOn(*o, screen);
        wl_display_flush(display_);
        return true;
    }

    void Wait(double deadline) override { Pump(deadline); }

    void Close() override {
        for (const auto& o : outputs_) Drop(*o);
        outputs_.clear();
        if (layerShell_ != nullptr) zwlr_layer_shell_v1_destroy(layerShell_);
        if (shm_ != nullptr) wl_shm_destroy(shm_);
        if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
        if (registry_ != nullptr) wl_registry_destroy(registry_);
        if (display_ != nullptr) wl_display_disconnect(display_);
        layerShell_ = nullptr;
        shm_ = nullptr;
        compositor_ = nullptr;
        registry_ = nullptr;
        display_ = nullptr;
        opened_ = false;
        announced_ = 0;
    }

    // The registry's news.
    void Global(wl_registry* registry, std::uint32_t name, const char* interface,
                std::uint32_t version) {
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            compositor_ = static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface, 1));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
            layerShell_ = static_cast<zwlr_layer_shell_v1*>(
                wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto o = std::make_unique<Output>();
            o->name = name;
            o->index = announced_++;
            o->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
            wl_output_add_listener(o->output, &kOutputListener, o.get());
            if (opened_ && Shows(*o)) MakeSurface(*o);
            outputs_.push_back(std::move(o));
        }
    }

    void GlobalRemove(std::uint32_t name) {
        auto it = std::find_if(outputs_.begin(), outputs_.end(),
                               [&](const auto& o) { return o->name == name; });
        if (it == outputs_.end()) return;
        Drop(**it);
        outputs_.erase(it);
    }

    void Configure(Output& o, zwlr_layer_surface_v1* layer, std::uint32_t serial, int width,
                   int height) {
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        if (width <= 0 || height <= 0 || (width == o.width && height == o.height)) return;
        DropBuffers(o);
        if (!MakeBuffers(o, width, height)) {
            HostDiagnostic("the background has no memory for an output of " +
                           std::to_string(width) + "x" + std::to_string(height));
            return;
        }
        o.fit = FitPicture(width, height, *mode_);
    }

    // The compositor closed an output's surface (the output went).
    void Closed(Output& o) { DropSurface(o); }

  private:
    std::string Refused(const std::string& why) {
        Close();
        return why;
    }

    bool Shows(const Output& o) const { return !monitor_.set || o.index == monitor_.value - 1; }

    void MakeSurface(Output& o) {
        o.surface = wl_compositor_create_surface(compositor_);
        // No input: clicks and keys go to the desktop as they would without it.
        wl_region* none = wl_compositor_create_region(compositor_);
        wl_surface_set_input_region(o.surface, none);
        wl_region_destroy(none);
        o.layer = zwlr_layer_shell_v1_get_layer_surface(
            layerShell_, o.surface, o.output, ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "globe");
        zwlr_layer_surface_v1_add_listener(o.layer, &kLayerListener, &o);
        zwlr_layer_surface_v1_set_size(o.layer, 0, 0);
        zwlr_layer_surface_v1_set_anchor(
            o.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(o.layer, -1);  // the whole output, panels too
        zwlr_layer_surface_v1_set_keyboard_interactivity(o.layer, 0);
        wl_surface_commit(o.surface);  // asks for the first configure
    }

    bool MakeBuffers(Output& o, int width, int height) {
        const std::size_t one = static_cast<std::size_t>(width) * height * 4;
        // The pool's size and offsets are 32-bit: a size the compositor says beyond them is
        // none it can have.
        if (one * kBuffers > static_cast<std::size_t>(INT32_MAX)) return false;
        const int fd = memfd_create("globe-background", MFD_CLOEXEC);
        if (fd < 0) return false;
        if (ftruncate(fd, static_cast<off_t>(one * kBuffers)) != 0) {
            close(fd);
            return false;
        }
        o.memory = mmap(nullptr, one * kBuffers, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (o.memory == MAP_FAILED) {
            close(fd);
            return false;
        }
        o.bytes = one * kBuffers;
        o.pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(o.bytes));
        close(fd);
        for (int i = 0; i < kBuffers; ++i) {
            Buffer& b = o.buffers[i];
            b.buffer = wl_shm_pool_create_buffer(o.pool, static_cast<std::int32_t>(one * i), width,
                                                 height, width * 4, WL_SHM_FORMAT_XRGB8888);
            wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
            b.pixels =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(o.memory) + one * i);
        }
        o.width = width;
        o.height = height;
        return true;
    }

    // Draws what changed on one output and commits it, where the compositor has shown the last
    // frame and has a buffer free.
    void ShowOn(Output& o, const Framebuffer& screen) {
        if (o.layer == nullptr || o.width == 0 || o.frame != nullptr) return;
        Buffer* b = nullptr;
        for (Buffer& candidate : o.buffers)
            if (!candidate.busy) b = &candidate;
        if (b == nullptr) return;
        const bool first = o.committed == nullptr;
        const PixelRect damaged = first ? PixelRect{}
                                        : ChangedRect(o.committed->holds.data(), screen.pixels,
                                                      screen.width, screen.height, screen.pitch);
        if (!first && damaged.Empty()) return;
        const bool whole = b->holds.size() != screen.Size();
        const PixelRect drawn = whole ? PixelRect{}
                                      : ChangedRect(b->holds.data(), screen.pixels, screen.width,
                                                    screen.height, screen.pitch);
        DrawChange(screen, rows_, o.fit, drawn, whole, b->pixels, o.width, o.height);
        wl_surface_attach(o.surface, b->buffer, 0, 0);
        if (first) {
            wl_surface_damage(o.surface, 0, 0, INT32_MAX, INT32_MAX);
        } else {
            const Area a = DamageOf(damaged, screen.height, rows_, o.fit);
            wl_surface_damage(o.surface, a.x, a.y, a.w, a.h);
        }
        o.frame = wl_surface_frame(o.surface);
        wl_callback_add_listener(o.frame, &kFrameListener, &o);
        wl_surface_commit(o.surface);
        b->busy = true;
        b->holds.assign(screen.pixels, screen.pixels + screen.Size());
        o.committed = b;
    }

    // Takes the compositor's events until `deadline` (now: those already come); the break
    // signals and a compositor that went end the run.
    void Pump(double deadline) {
        while (true) {
            while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
            wl_display_flush(display_);
            const double left = deadline - HostNow();
            pollfd p{wl_display_get_fd(display_), POLLIN, 0};
            const int ms = left > 0 ? static_cast<int>(left * 1000) + 1 : 0;
            if (!quit && poll(&p, 1, ms) > 0 && (p.revents & POLLIN) != 0)
                wl_display_read_events(display_);
            else
                wl_display_cancel_read(display_);
            wl_display_dispatch_pending(display_);
            if (quit || wl_display_get_error(display_) != 0) Halt(0);
            if (HostNow() >= deadline) return;
        }
    }

    void DropBuffers(Output& o) {
        for (Buffer& b : o.buffers) {
            if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
            b = Buffer{};
        }
        if (o.pool != nullptr) wl_shm_pool_destroy(o.pool);
        if (o.memory != MAP_FAILED) munmap(o.memory, o.bytes);
        o.pool = nullptr;
        o.memory = MAP_FAILED;
        o.bytes = 0;
        o.width = o.height = 0;
        o.committed = nullptr;
    }

    void DropSurface(Output& o) {
        if (o.frame != nullptr) wl_callback_destroy(o.frame);
        o.frame = nullptr;
        DropBuffers(o);
        if (o.layer != nullptr) zwlr_layer_surface_v1_destroy(o.layer);
        if (o.surface != nullptr) wl_surface_destroy(o.surface);
        o.layer = nullptr;
        o.surface = nullptr;
    }

    void Drop(Output& o) {
        DropSurface(o);
        if (o.output != nullptr) wl_output_destroy(o.output);
        o.output = nullptr;
    }

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    int announced_ = 0;
    bool opened_ = false;
    Given<long> monitor_;
    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
};

Background& TheBackground() {
    static Background adapter;
    return adapter;
}

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    static_cast<Background*>(data)->Global(registry, name, interface, version);
}
void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    static_cast<Background*>(data)->GlobalRemove(name);
}
void OnConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                 std::uint32_t width, std::uint32_t height) {
    TheBackground().Configure(*static_cast<Output*>(data), layer, serial, static_cast<int>(width),
                              static_cast<int>(height));
}
void OnClosed(void* data, zwlr_layer_surface_v1*) {
    TheBackground().Closed(*static_cast<Output*>(data));
}

}  // namespace

Adapter* ProbeBackground(const RunSettings& settings) {
    Background& adapter = TheBackground();
    const std::string why = adapter.Connect(settings);
    if (why.empty()) return &adapter;
    HostDiagnostic("the background cannot start: " + why);
    Halt(2);
}

std::string DescribeBackground(const RunSettings& settings) {
    Background& adapter = TheBackground();
    const std::string why = adapter.Connect(settings);
    if (!why.empty()) return "cannot start: " + why;
    const std::string text =
        "can start: under the windows of every output (Wayland layer shell)" + adapter.Outputs();
    adapter.Close();
    return text;
}

SettingRows BackgroundSettings() {
    static const Setting* const kRows[] = {&kMonitor};
    return kRows;
}
