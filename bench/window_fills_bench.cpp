// The program's share of the window's CPU path: finding what changed between two real frames
// (the screen loop's rectangle) and turning it into what the X server is sent, at 1x and 2x
// (Google Benchmark).
// Run by `make bench`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/core/pixels.h"
#include "platform/x11/fills.h"
#include "support/reference_frame.h"

namespace {

// One frame as the screen loop and the X11 presenter take it: the change found, drawn, and the
// frame shown caught up.
void FillsStep(std::vector<std::uint8_t>& shown, std::vector<std::uint8_t>& now, const Fit& fit,
               WindowFills& fills) {
    const Framebuffer screen{640, 480, 640, now.data()};
    const PixelRect changed = ChangedRect(shown.data(), now.data(), 640, 480, 640);
    ChangedFills(shown.data(), screen, changed, 480, fit, fills);
    for (int y = changed.top; y <= changed.bottom; ++y)
        std::copy_n(now.begin() + y * 640 + changed.left, changed.right - changed.left + 1,
                    shown.begin() + y * 640 + changed.left);
}

void ChangedFillsOfATurn(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    std::vector<std::vector<std::uint8_t>> frames;
    for (int k = 0; k < 60; ++k) frames.push_back(ReferenceFrame(k, 640, 480));
    std::vector<std::uint8_t> shown = frames.back();
    const Fit fit{factor, 0, 0, 640 * factor, 480 * factor};
    WindowFills fills;
    std::size_t frame = 0, points = 0;
    for (auto _ : state) {
        FillsStep(shown, frames[frame++ % frames.size()], fit, fills);
        for (int c = 0; c < 16; ++c) points += fills.Points(c).size();
        benchmark::DoNotOptimize(fills);
    }
    state.counters["points"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ChangedFillsOfATurn)->Arg(1)->Arg(2);

// The same between two frames in turn, which stay in the cache as the frame just drawn does in
// the program.
void ChangedFillsInTheCache(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> frames[2] = {ReferenceFrame(10, 640, 480),
                                           ReferenceFrame(11, 640, 480)};
    std::vector<std::uint8_t> shown = frames[0];
    const Fit fit{factor, 0, 0, 640 * factor, 480 * factor};
    WindowFills fills;
    std::size_t frame = 1;
    for (auto _ : state) {
        FillsStep(shown, frames[frame++ % 2], fit, fills);
        benchmark::DoNotOptimize(fills);
    }
}
BENCHMARK(ChangedFillsInTheCache)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
