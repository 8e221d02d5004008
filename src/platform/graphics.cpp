// The graphics service: BGI operations over an 8-bit indexed framebuffer, adapter detection,
// and the frame-boundary duties (scripted keys, snapshots) that the settings ask for.
// Called by the demo through graphics.h; tests use graphics_service.h.
#include "graphics.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "adapter.h"
#include "console.h"
#include "console_feed.h"
#include "graphics_service.h"
#include "png_writer.h"

namespace {

struct Service {
    GraphicsSettings settings;
    bool started = false;
    bool on = false;
    std::int16_t status = grOk;
    Adapter* adapter = nullptr;
    Framebuffer screen;
    std::uint64_t framesBegun = 0;
    std::size_t keysTyped = 0;  // how many of settings.keys are in the keyboard buffer
    bool lastFrameWritten = false;
    std::string driverFile;  // named by the driver-file messages
    std::string fontFile;    // named by the font-file messages; no font is ever tried
};

Service svc;

// Screen memory. Being a distinct static object, the compiler knows a pixel store cannot change
// any program variable, so the inlined renderer loop keeps its values in registers. Only the
// pages a screen uses are ever touched.
alignas(64) std::uint8_t screenStorage[static_cast<std::size_t>(kMaxScreenSide) * kMaxScreenSide];

// The per-pixel path reads only these, kept apart from svc. While graphics is off the extent is
// 0 x 0, so every pixel takes the slow path.
unsigned drawWidth = 0, drawHeight = 0, drawPitch = 0;

void PublishScreen() {
    drawWidth = svc.on ? static_cast<unsigned>(svc.screen.width) : 0;
    drawHeight = svc.on ? static_cast<unsigned>(svc.screen.height) : 0;
    drawPitch = svc.on ? static_cast<unsigned>(svc.screen.pitch) : 0;
}

[[noreturn]] void SetupError(const std::string& message) {
    std::fprintf(stderr, "globe: %s\n", message.c_str());
    Halt(2);
}

[[noreturn]] void NotInitialized() {
    WriteTextScreenLine("BGI Error: Graphics not initialized (use InitGraph)");
    Halt(1);
}

void PumpActiveAdapter() {
    if (svc.on && svc.adapter != nullptr) svc.adapter->PumpInput();
}

// Types every scripted key whose frame has begun, in script order.
void TypeKeysUpTo(std::uint64_t frame) {
    while (svc.keysTyped < svc.settings.keys.size() &&
           svc.settings.keys[svc.keysTyped].frame <= frame) {
        const ScriptKey& key = svc.settings.keys[svc.keysTyped++];
        if (key.isBreak)
            NoteBreak();
        else
            QueueKey(key);
    }
}

void WriteSnapshot(std::uint64_t frame) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
    std::string error;
    if (!WritePalettePng(svc.settings.snapshotDir + "/" + name, svc.screen, error)) {
        std::fprintf(stderr, "globe: snapshot: %s\n", error.c_str());
        Halt(3);
    }
}

// The frame being drawn is complete: snapshot it if listed, let the adapter show it.
void FinishFrame() {
    const std::uint64_t frame = svc.framesBegun - 1;
    if (!svc.settings.snapshotDir.empty() && FrameListed(svc.settings.snapshotFrames, frame))
        WriteSnapshot(frame);
    svc.adapter->FrameDone(svc.screen);
}

// The process or graphics is about to end: the last frame drawn is written whatever the list.
void WriteLastFrame() {
    if (!svc.on || svc.framesBegun == 0 || svc.lastFrameWritten || svc.settings.snapshotDir.empty())
        return;
    svc.lastFrameWritten = true;
    WriteSnapshot(svc.framesBegun - 1);
}

void PrepareSnapshotDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec))
        SetupError("GLOBE_SNAPSHOT_DIR=" + dir + " is not a folder and cannot be made one");
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        SetupError("GLOBE_SNAPSHOT_DIR=" + dir + " is not writable: " + std::strerror(errno));
}

Adapter* FindAdapter(const GraphicsSettings& settings) {
    switch (settings.video) {
        case VideoChoice::Headless: return &HeadlessAdapter();
        case VideoChoice::Window:
        case VideoChoice::Detect: return FindWindowAdapter();
    }
    return nullptr;
}

}  // namespace

void StartGraphicsWith(const GraphicsSettings& settings) {
    svc = Service{};
    PublishScreen();
    svc.settings = settings;
    svc.started = true;
    if (!svc.settings.snapshotDir.empty()) PrepareSnapshotDir(svc.settings.snapshotDir);
    SetInputPump(PumpActiveAdapter);
    SetBeforeExit(WriteLastFrame);
    TypeKeysUpTo(0);  // frame-0 keys are typed ahead, before the program looks
}

void StartGraphics() {
    std::string error;
    auto settings = ReadSettings([](const char* name) { return std::getenv(name); }, error);
    if (!settings) SetupError(error);
    StartGraphicsWith(*settings);
}

void InitGraph(std::int16_t& GraphDriver, std::int16_t& GraphMode, std::string_view) {
    if (!svc.started) StartGraphicsWith(GraphicsSettings{});
    if (svc.on) CloseGraph();
    if (GraphDriver != Detect && GraphDriver != VGA) {
        svc.status = grNotDetected;
        return;
    }
    if (GraphDriver == VGA && GraphMode != VGAHi) {
        svc.status = grInvalidMode;
        return;
    }
    Adapter* adapter = FindAdapter(svc.settings);
    if (adapter == nullptr) {
        svc.status = grNotDetected;
        return;
    }
    svc.driverFile = std::string(adapter->DriverName()) + ".BGI";
    int width = 0, height = 0;
    const std::int16_t status = adapter->Open(svc.settings, width, height);
    if (status != grOk) {
        svc.status = status;
        return;
    }
    svc.screen.width = width;
    svc.screen.height = height;
    svc.screen.pitch = width;
    svc.screen.pixels = screenStorage;
    std::memset(screenStorage, 0, svc.screen.Size());
    svc.adapter = adapter;
    svc.on = true;
    PublishScreen();
    svc.status = grOk;
    svc.framesBegun = 0;
    svc.lastFrameWritten = false;
    GraphDriver = VGA;
    GraphMode = VGAHi;
}

std::int16_t GraphResult() {
    const std::int16_t status = svc.status;
    svc.status = grOk;
    return status;
}

std::string_view GraphErrorMsg(std::int16_t ErrorCode) {
    static std::string text;
    switch (ErrorCode) {
        case grOk: return "No error";
        case grNoInitGraph: return "(BGI) graphics not installed";
        case grNotDetected: return "Graphics hardware not detected";
        case grFileNotFound:
            text = "Device driver file not found (" + svc.driverFile + ")";
            return text;
        case grInvalidDriver:
            text = "Invalid device driver file (" + svc.driverFile + ")";
            return text;
        case grNoLoadMem: return "Not enough memory to load driver";
        case grNoScanMem: return "Out of memory in scan fill";
        case grNoFloodMem: return "Out of memory in flood fill";
        case grFontNotFound: text = "Font file not found (" + svc.fontFile + ")"; return text;
        case grNoFontMem: return "Not enough memory to load font";
        case grInvalidMode: return "Invalid graphics mode for selected driver";
        case grError: return "Graphics error";
        case grIOerror: return "Graphics I/O error";
        case grInvalidFont: text = "Invalid font file (" + svc.fontFile + ")"; return text;
        case grInvalidFontNum: return "Invalid font number";
        case grInvalidVersion: return "Invalid version";
        default: text = "Graphics error (" + std::to_string(ErrorCode) + ")"; return text;
    }
}

std::int16_t GetMaxX() {
    return static_cast<std::int16_t>(svc.screen.width - 1);
}
std::int16_t GetMaxY() {
    return static_cast<std::int16_t>(svc.screen.height - 1);
}

void ClearDevice() {
    if (!svc.on) NotInitialized();
    if (svc.framesBegun > 0) FinishFrame();
    TypeKeysUpTo(svc.framesBegun);
    ++svc.framesBegun;
    std::memset(screenStorage, 0, svc.screen.Size());
}

void PutPixel(std::int16_t X, std::int16_t Y, std::uint16_t Pixel) {
    // One unsigned compare per axis also drops negative coordinates.
    const unsigned x = static_cast<unsigned>(X), y = static_cast<unsigned>(Y);
    if (x < drawWidth && y < drawHeight) [[likely]] {
        // A 16-colour screen keeps the low four bits of the colour, as the VGA planes did.
        const std::uint32_t offset = y * drawPitch + x;
        screenStorage[offset] = static_cast<std::uint8_t>(Pixel & 0x0F);
        return;
    }
    if (!svc.on) NotInitialized();
}

void CloseGraph() {
    if (!svc.on) {
        svc.status = grNoInitGraph;
        return;
    }
    WriteLastFrame();
    svc.adapter->Close();
    svc.adapter = nullptr;
    svc.on = false;
    svc.screen = Framebuffer{};
    PublishScreen();
}

const Framebuffer& CurrentScreen() {
    return svc.screen;
}
std::uint64_t FramesBegun() {
    return svc.framesBegun;
}

void ResetGraphicsForTest() {
    if (svc.on && svc.adapter != nullptr) svc.adapter->Close();
    svc = Service{};
    PublishScreen();
}
