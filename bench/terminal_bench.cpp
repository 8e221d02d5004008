// The terminal adapter's cost: encode time and bytes a frame for kitty, sixel (also through tmux,
// with libsixel's smallest output of the same frames beside it) and braille text at 640x480 (Google
// Benchmark, over a turn of real frames), then the demo drawn in sixel into an xterm under a
// private Xvfb: frames a second and the CPU xterm spends. Run by `make bench`.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sixel/sixel.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/adapters/terminal/braille.h"
#include "platform/adapters/terminal/kitty.h"
#include "platform/adapters/terminal/picture.h"
#include "platform/adapters/terminal/sixel.h"
#include "platform/adapters/terminal/tmux.h"
#include "platform/capture/png_writer.h"
#include "platform/core/pixels.h"
#include "support/harness/process.h"
#include "support/harness/x11.h"
#include "support/reference_frame.h"

namespace {

const std::vector<std::vector<std::uint8_t>>& Frames() {
    static const auto frames = [] {
        std::vector<std::vector<std::uint8_t>> f;
        for (int k = 0; k < 90; ++k) f.push_back(ReferenceFrame(k * 4, 640, 480));
        return f;
    }();
    return frames;
}

Framebuffer View(const std::vector<std::uint8_t>& frame) {
    return Framebuffer{640, 480, 640, const_cast<std::uint8_t*>(frame.data())};
}

// Whole frames (0); the rectangle that changed since the last frame (1); and since the one
// before it (2, what the adapter sends: a lost edit is made good by the next), edited into the
// image shown.
void Kitty(benchmark::State& state) {
    const int since = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> image;
    std::string png, out;
    std::size_t bytes = 0, frames = 0;
    const std::size_t n = Frames().size();
    for (auto _ : state) {
        const auto& now = Frames()[frames % n];
        PixelRect r{0, 0, 639, 479};
        if (since > 0) {
            const auto& before = Frames()[(frames + n - 1) % n];
            r = ChangedRect(before.data(), now.data(), 640, 480, 640);
        }
        if (since > 1) {
            const auto& earlier = Frames()[(frames + n - 2) % n];
            const auto& before = Frames()[(frames + n - 1) % n];
            const PixelRect e = ChangedRect(earlier.data(), before.data(), 640, 480, 640);
            r = {std::min(r.left, e.left), std::min(r.top, e.top), std::max(r.right, e.right),
                 std::max(r.bottom, e.bottom)};
        }
        ScalePicture(View(now), 480, 1, 640, 480, image);
        const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        EncodePalettePng(Framebuffer{w, h, 640, image.data() + r.top * 640 + r.left}, png);
        out.clear();
        if (since > 0)
            KittyEdit(png, 1, r.left, r.top, out);
        else
            KittyImage(png, 1, out);
        bytes += out.size();
        ++frames;
    }
    state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

// Whole frames, and the rows that changed since the last (what the adapter sends).
void Sixel(benchmark::State& state) {
    const bool changedOnly = state.range(0) != 0;
    SixelEncoder encoder;
    std::string out;
    std::size_t bytes = 0, frames = 0;
    for (auto _ : state) {
        const auto& now = Frames()[frames % Frames().size()];
        int first = 0, last = 479;
        if (changedOnly) {
            const auto& before = Frames()[(frames + Frames().size() - 1) % Frames().size()];
            const PixelRect r = ChangedRect(before.data(), now.data(), 640, 480, 640);
            first = r.top / 16 * 16;  // whole cell rows, cells 16 pixels tall
            last = std::min((r.bottom / 16 + 1) * 16 - 1, 479);
        }
        out.clear();
        encoder.Encode(now.data(), 640, first, last, out);
        bytes += out.size();
        ++frames;
    }
    state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

// The same rows that changed, sent through tmux's passthrough as the adapter sends them inside
// tmux: placed, the cursor saved around them, every ESC doubled.
void SixelThroughTmux(benchmark::State& state) {
    SixelEncoder encoder;
    std::string out, unwrapped;
    std::size_t bytes = 0, frames = 0;
    for (auto _ : state) {
        const auto& now = Frames()[frames % Frames().size()];
        const auto& before = Frames()[(frames + Frames().size() - 1) % Frames().size()];
        const PixelRect r = ChangedRect(before.data(), now.data(), 640, 480, 640);
        const int first = r.top / 16 * 16, last = std::min((r.bottom / 16 + 1) * 16 - 1, 479);
        unwrapped = "\0337\033[5;62H";
        encoder.Encode(now.data(), 640, first, last, unwrapped);
        out = TmuxPassthrough(unwrapped + "\0338");
        bytes += out.size();
        ++frames;
    }
    state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

// libsixel's encoder on the same whole frames, told to make the output as small as it can.
void LibSixel(benchmark::State& state) {
    unsigned char palette[48];
    for (int i = 0; i < 16; ++i) {
        palette[3 * i] = kDefaultPalette[i].r;
        palette[3 * i + 1] = kDefaultPalette[i].g;
        palette[3 * i + 2] = kDefaultPalette[i].b;
    }
    sixel_dither_t* dither = nullptr;
    sixel_dither_new(&dither, 16, nullptr);
    sixel_dither_set_palette(dither, palette);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    std::string out;
    sixel_output_t* output = nullptr;
    sixel_output_new(
        &output,
        [](char* data, int size, void* into) {
            static_cast<std::string*>(into)->append(data, static_cast<std::size_t>(size));
            return size;
        },
        &out, nullptr);
    sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_SIZE);
    std::size_t bytes = 0, frames = 0;
    for (auto _ : state) {
        auto* frame = const_cast<std::uint8_t*>(Frames()[frames % Frames().size()].data());
        out.clear();
        sixel_encode(frame, 640, 480, 8, dither, output);
        bytes += out.size();
        ++frames;
    }
    sixel_output_unref(output);
    sixel_dither_unref(dither);
    state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

// An 80x24 terminal and a 200x60 one; rows sent only where cells changed.
void Text(benchmark::State& state) {
    const CellGrid grid{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0};
    const BrailleFit fit = FitBraille(grid, grid.rows - 1, 640, 480);
    BrailleFolder folder;
    std::vector<BrailleCell> cells, shown;
    std::string out;
    std::size_t bytes = 0, frames = 0;
    for (auto _ : state) {
        folder.Fold(View(Frames()[frames % Frames().size()]), fit.cols, fit.rows, cells);
        out.clear();
        for (int r = 0; r < fit.rows; ++r) {
            const std::size_t at = static_cast<std::size_t>(r) * fit.cols;
            EncodeBrailleRow(&cells[at], shown.empty() ? nullptr : &shown[at], fit.cols,
                             fit.row + r, fit.col, ColourDepth::Rgb24, out);
        }
        shown.swap(cells);
        bytes += out.size();
        ++frames;
    }
    state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

BENCHMARK(Kitty)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sixel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SixelThroughTmux)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibSixel)->Unit(benchmark::kMicrosecond);
BENCHMARK(Text)->Args({80, 24})->Args({200, 60})->Unit(benchmark::kMicrosecond);

double CpuSecondsOf(int pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) return 0;
    char buffer[1024] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    std::string s(buffer, n);
    s = s.substr(s.rfind(')') + 2);
    unsigned long utime = 0, stime = 0;
    std::sscanf(s.c_str(), "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// 600 frames paced at 60 a second in sixel into xterm: how long they took and what xterm cost.
void IntoXterm() {
    XServer server("1024x768x24");
    if (!server.Running()) {
        std::fprintf(stderr, "terminal_bench: Xvfb did not start\n");
        return;
    }
    const std::string dir = MakeTempDir("terminal-bench");
    const std::string command = std::string("GLOBE_VIDEO=terminal GLOBE_KEYS=600:esc ") +
                                GLOBE_BINARY + "; echo $? > " + dir + "/status";
    const auto start = std::chrono::steady_clock::now();
    const int xterm = Spawn({"/usr/bin/xterm", "-ti", "vt340", "-bg", "black", "-geometry",
                             "120x45+0+0", "-e", "sh", "-c", command},
                            {"PATH=/usr/bin:/bin", "HOME=/tmp", "DISPLAY=" + server.Name()});
    double xtermCpu = 0;
    while (!WaitForFile(dir + "/status", 0)) {
        xtermCpu = std::max(xtermCpu, CpuSecondsOf(xterm));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    WaitForExit(xterm, 10);
    std::printf(
        "xterm (sixel, 1x): 600 frames in %.2f s with start-up = %.1f frames/s; "
        "xterm used %.0f %% of a core\n",
        seconds, 600 / seconds, 100 * xtermCpu / seconds);
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    IntoXterm();
    return 0;
}
