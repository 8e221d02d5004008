// Speed of the frame's steps: GenerateGlobe, TiltGlobe, DrawGlobe into the headless screen, and
// a whole frame; then the whole frame against generate + tilt measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "demo/globe.h"
#include "demo/renderer.h"
#include "demo/startup.h"
#include "demo/tilt.h"
#include "headless.h"
#include "platform/core/graphics.h"
#include "platform/core/graphics_test_access.h"

namespace {

// Times the globe's steps alone and combined, first under Google Benchmark, then in hand-timed
// rounds that end in one ratio. The steps take no buffers as arguments: they work on shared tables
// and the current screen, so the benchmarks that draw open the headless screen first, while those
// that only compute skip it. The angle is shared too and runs on from one measurement to the next.
void OpenHeadless() {
    OpenHeadlessForBench();
    ClearDevice();
}

std::uint16_t angle = 0;

void WholeFrame() {
    GenerateGlobe();
    TiltGlobe(angle);
    // The cast wraps 65535 to 0, so no number of iterations takes the angle out of its type.
    angle = static_cast<std::uint16_t>(angle + 1);
    ClearDevice();
    DrawGlobe();
}

void GenerateAndTilt() {
    GenerateGlobe();
    TiltGlobe(angle);
    angle = static_cast<std::uint16_t>(angle + 1);
}

void BM_GenerateGlobe(benchmark::State& state) {
    for (auto _ : state) {
        GenerateGlobe();
        benchmark::DoNotOptimize(MeridianTable);
        benchmark::DoNotOptimize(ParallelTable);
    }
}
BENCHMARK(BM_GenerateGlobe);

void BM_TiltOnly(benchmark::State& state) {
    // Kept outside the loop so that only the tilt is timed.
    GenerateGlobe();
    for (auto _ : state) {
        TiltGlobe(30);  // repeated tilts stay within the tables' range
        benchmark::DoNotOptimize(MeridianTable);
        benchmark::DoNotOptimize(ParallelTable);
    }
}
BENCHMARK(BM_TiltOnly);

void BM_DrawGlobe(benchmark::State& state) {
    OpenHeadless();
    GenerateGlobe();
    TiltGlobe(30);
    for (auto _ : state) {
        DrawGlobe();
        // Nothing here reads the pixels back, so the barrier makes the compiler treat writes to
        // memory as observed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawGlobe);

void BM_ClearAndDraw(benchmark::State& state) {
    OpenHeadless();
    GenerateGlobe();
    TiltGlobe(30);
    for (auto _ : state) {
        ClearDevice();
        DrawGlobe();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearAndDraw);

void BM_WholeFrame(benchmark::State& state) {
    OpenHeadless();
    for (auto _ : state) {
        WholeFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WholeFrame);

// Interleaved rounds, best of each, so both sides see the same machine state.
void ReportFrameOverhead() {
    OpenHeadless();
    using Clock = std::chrono::steady_clock;
    constexpr int kFrames = 2000;
    // Far above any real time, so the first round replaces both.
    double bestFrame = 1e30, bestCompute = 1e30;
    for (int round = 0; round < 15; ++round) {
        auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i) WholeFrame();
        auto t1 = Clock::now();
        for (int i = 0; i < kFrames; ++i) GenerateAndTilt();
        auto t2 = Clock::now();
        // Microseconds a frame: a round of 100 ms over 2000 frames gives 50. Keeping the minimum
        // drops rounds slowed by other work on the machine.
        bestFrame = std::min(bestFrame,
                             std::chrono::duration<double, std::micro>(t1 - t0).count() / kFrames);
        bestCompute = std::min(
            bestCompute, std::chrono::duration<double, std::micro>(t2 - t1).count() / kFrames);
    }
    // The two minima may come from different rounds; 55 us against 50 us prints 1.100.
    std::printf("\nwhole frame %.1f us, generate + tilt %.1f us: ratio %.3f (target <= 1.10)\n",
                bestFrame, bestCompute, bestFrame / bestCompute);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistake and
    // ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportFrameOverhead();
    return 0;
}
