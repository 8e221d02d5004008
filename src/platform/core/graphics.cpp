// The graphics service over an 8-bit indexed framebuffer: detection of the card and the
// adapter, the status texts, and the frame boundaries at which it calls the adapter and the sinks.
#include "graphics.h"

#include <cstring>
#include <string>
#include <vector>

#include "adapter.h"
#include "console.h"
#include "console_feed.h"
#include "exit_hooks.h"
#include "frame_sink.h"
#include "graphics_test_access.h"
#include "host.h"
#include "modes.h"
#include "screen_loop.h"
#include "setting_table.h"
#include "settings.h"
#include "whole_file.h"

namespace {

struct Service {
    RunSettings settings;
    bool started = false;
    bool on = false;
    std::int16_t status = grOk;
    Adapter* adapter = nullptr;
    Framebuffer screen;
    std::uint64_t framesBegun = 0;
    std::uint64_t framesDone = 0;   // frames the sinks have had through FrameDone
    std::uint64_t framesShown = 0;  // frames the adapter has had (FrameDone or ShowLast)
    bool sinksEnded = true;         // End has been called for the current graphics start
    std::vector<FrameSink*> sinks;  // those the settings ask for, in table order
    std::string driverFile;         // named by the driver-file messages
    std::string fontFile;           // named by the font-file messages; no font is ever tried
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
    HostDiagnostic(message);
    Halt(2);
}

[[noreturn]] void NotInitialized() {
    HaltWithLine("BGI Error: Graphics not initialized (use InitGraph)", 1);
}

void PumpActiveAdapter() {
    if (svc.on && svc.adapter != nullptr) svc.adapter->PumpInput();
}

// The last frame drawn goes to the sinks once, when graphics closes or the process ends.
void EndSinks() {
    if (svc.sinksEnded) return;
    svc.sinksEnded = true;
    const bool lastDone = svc.framesBegun > 0 && svc.framesDone == svc.framesBegun;
    for (FrameSink* sink : svc.sinks) sink->End(svc.framesBegun, lastDone, svc.screen);
}

// The frame drawn last, if the adapter has not had it yet, is shown before graphics goes.
void ShowLastFrame() {
    if (svc.framesBegun == 0 || svc.framesShown == svc.framesBegun) return;
    svc.framesShown = svc.framesBegun;
    TheScreenLoop().ShowLast(svc.screen);
}

// On every way out of the process: the last frame shown and the display back first, then the
// sinks' last frame.
void AtExit() {
    if (svc.on && svc.adapter != nullptr) {
        ShowLastFrame();
        svc.adapter->Restore();
    }
    EndSinks();
}

Adapter* FindAdapter(const RunSettings& settings) {
    const std::string& video = settings.video;
    for (const AdapterEntry& entry : Adapters()) {
        if (video.empty() ? !entry.detectable : video != entry.name) continue;
        if (Adapter* adapter = entry.probe(settings)) return adapter;
        if (!video.empty()) break;
    }
    return nullptr;
}

// Whether the adapter opened the screen asked for, within the screen memory there is.
bool ScreenFits(const ScreenMode& mode, int width, int height) {
    if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) return false;
    if (svc.settings.customSize && width == svc.settings.width && height == svc.settings.height)
        return true;
    return width == mode.width && height == mode.height;
}

}  // namespace

void StartGraphicsWith(const RunSettings& settings) {
    static bool hooked = false;
    if (!hooked) AddExitHook(AtExit);
    hooked = true;
    svc = Service{};
    PublishScreen();
    svc.settings = settings;
    svc.started = true;
    // The register of the files this run writes: the key log first, then each sink's.
    ForgetOutputs();
    const std::string& keyLog = settings.keyLog;
    std::string error;
    if (!keyLog.empty()) {
        ClaimOutput(keyLog, SettingAsGiven(kKeyLogSetting, keyLog), error);
        if (!HostOpenKeyLog(keyLog, error))
            SetupError(SettingAsGiven(kKeyLogSetting, keyLog) + " cannot be written: " + error);
    }
    for (const SinkEntry& entry : FrameSinks()) {
        if (FrameSink* sink = entry.make(svc.settings)) svc.sinks.push_back(sink);
    }
    SetInputPump(PumpActiveAdapter);
    for (FrameSink* sink : svc.sinks) sink->FrameBegins(0);  // typed ahead
}

// --video list: each adapter of the binary, whether it can start here and how it would draw.
[[noreturn]] void ListAdapters(const RunSettings& settings) {
    std::string text;
    std::size_t column = 10;  // where what each can do starts: after the longest name
    for (const AdapterEntry& a : Adapters())
        column = std::max(column, std::string_view(a.name).size() + 1);
    HostQuietLibraries(true);
    for (const AdapterEntry& a : Adapters()) {
        std::string line = a.name;
        line.resize(column, ' ');
        line += a.describe != nullptr ? a.describe(settings) : "can start";
        if (!a.detectable) line += " (only when named)";
        text += line + "\n";
    }
    HostQuietLibraries(false);
    HostPrint(text);
    Halt(0);
}

void StartGraphics() {
    const std::vector<const Setting*> table = AllSettings(Adapters(), FrameSinks());
    HostReadCommandLine(table);
    SettingError bad;
    auto settings = ReadSettings(HostSetting, table, AdapterNames(Adapters()), bad);
    if (!settings) SetupError(SettingErrorText(bad, table, HostOptionGiven));
    for (const std::string& line : UnknownSettings(HostSettingNamesGiven(), table))
        HostDiagnostic(line);
    if (settings->video == "list") ListAdapters(*settings);
    StartGraphicsWith(*settings);
}

void InitGraph(std::int16_t& GraphDriver, std::int16_t& GraphMode, std::string_view) {
    if (!svc.started) StartGraphicsWith(RunSettings{});
    if (svc.on) CloseGraph();
    const ScreenMode* mode = ModeOfCard(svc.settings.card);
    if (mode == nullptr || (GraphDriver != Detect && GraphDriver != mode->driver)) {
        svc.status = grNotDetected;
        return;
    }
    if (GraphDriver != Detect && GraphMode != mode->mode) {
        svc.status = grInvalidMode;
        return;
    }
    svc.driverFile = std::string(mode->driverFile) + ".BGI";
    // What the libraries that look for a display print is theirs, not the program's.
    HostQuietLibraries(true);
    Adapter* adapter = FindAdapter(svc.settings);
    int width = 0, height = 0;
    const std::int16_t status =
        adapter == nullptr ? grNotDetected : adapter->Open(*mode, svc.settings, width, height);
    HostQuietLibraries(false);
    if (status != grOk) {
        svc.status = status;
        return;
    }
    if (!ScreenFits(*mode, width, height)) {
        HostDiagnostic("the adapter opened a " + std::to_string(width) + "x" +
                       std::to_string(height) + " screen, which does not fit the " +
                       std::to_string(mode->width) + "x" + std::to_string(mode->height) +
                       " mode; graphics not started");
        adapter->Close();
        svc.status = grError;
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
    svc.framesDone = 0;
    svc.framesShown = 0;
    svc.sinksEnded = false;
    TheScreenLoop().Start(
        *adapter, PaceFor(svc.settings.pace == PaceChoice::Paced, svc.settings.fps), HostNow);
    TheScreenLoop().WhileHeld([] {
        for (FrameSink* sink : svc.sinks) sink->WhileHeld(svc.screen);
    });
    for (FrameSink* sink : svc.sinks) sink->Begin(svc.screen);
    GraphDriver = mode->driver;
    GraphMode = mode->mode;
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
    if (svc.framesBegun > 0) {
        // The frame being drawn is complete: the sinks see it before the adapter shows it.
        for (FrameSink* sink : svc.sinks) sink->FrameDone(svc.framesBegun - 1, svc.screen);
        svc.framesDone = svc.framesShown = svc.framesBegun;
        TheScreenLoop().FrameDone(svc.screen);
    }
    for (FrameSink* sink : svc.sinks) sink->FrameBegins(svc.framesBegun);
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
    ShowLastFrame();
    EndSinks();
    TheScreenLoop().Stop();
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
    TheScreenLoop().Stop();
    svc = Service{};
    PublishScreen();
}
