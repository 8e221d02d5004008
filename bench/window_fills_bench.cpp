// The program's share of the window's CPU path: frames cleared and drawn as the graphics service
// does, the screen loop finding what changed, and that turned into what the X server is sent, at
// 1x and 2x, told where the service wrote or not (Google Benchmark).
// Run by `make bench`.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/core/adapter.h"
#include "platform/core/screen_loop.h"
#include "platform/x11/fills.h"
#include "support/reference_frame.h"

namespace {

double fakeClock = 0;
double Now() {
    return fakeClock += 1.0 / 60;
}

// The X11 presenter's share of a shown frame: the change turned into what the X server is sent.
class Fills final : public Adapter {
  public:
    explicit Fills(int factor) : fit_{factor, 0, 0, 640 * factor, 480 * factor} {}
    std::int16_t Open(const ScreenMode&, const RunSettings&, int&, int&) override { return 0; }
    void Close() override {}
    bool Show(const Framebuffer& screen, const FrameChange& change) override {
        if (!change.Whole())
            ChangedFills(change.shown, screen, change.rect, 480, fit_, fills, change.rows);
        for (int c = 0; c < 16; ++c) points += fills.Points(c).size();
        benchmark::DoNotOptimize(fills);
        return true;
    }
    void Wait(double) override {}

    WindowFills fills;
    std::size_t points = 0;

  private:
    Fit fit_;
};

// A frame of the demo as the graphics service has it: its pixels, and each row's columns drawn
// on (its dots).
struct Frame {
    std::vector<std::uint8_t> pixels;
    std::vector<RowSpan> drawn = std::vector<RowSpan>(480);
};

std::vector<Frame> ATurn() {
    std::vector<Frame> frames(60);
    for (int k = 0; k < 60; ++k) {
        frames[static_cast<std::size_t>(k)].pixels = ReferenceFrame(k, 640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (frames[static_cast<std::size_t>(k)]
                        .pixels[static_cast<std::size_t>(y * 640 + x)])
                    frames[static_cast<std::size_t>(k)].drawn[static_cast<std::size_t>(y)].Cover(
                        RowSpan{x, x});
    }
    return frames;
}

// Frame by frame through the screen loop as the service hands them over: the frame before
// cleared where it was drawn, this one drawn, and what was written said (`told`) or not (the
// whole screen looked over).
void Frames(benchmark::State& state, const std::vector<Frame>& frames, int factor) {
    const bool told = state.range(1) != 0;
    std::vector<std::uint8_t> pixels(640 * 480);
    const Framebuffer screen{640, 480, 640, pixels.data()};
    Fills adapter(factor);
    ScreenLoop loop;
    loop.Start(adapter, PaceFor(true, 60), Now);
    std::size_t k = 0, frame = 0;
    const Frame* before = &frames.back();
    for (auto _ : state) {
        const Frame& now = frames[k];
        k = (k + 1) % frames.size();
        for (int y = 0; y < 480; ++y) {
            const RowSpan was = before->drawn[static_cast<std::size_t>(y)];
            const RowSpan is = now.drawn[static_cast<std::size_t>(y)];
            const std::size_t row = static_cast<std::size_t>(y) * 640;
            if (!was.Empty())
                std::memset(pixels.data() + row + was.left, 0,
                            static_cast<std::size_t>(was.right - was.left + 1));
            if (!is.Empty())
                std::memcpy(pixels.data() + row + is.left, now.pixels.data() + row + is.left,
                            static_cast<std::size_t>(is.right - is.left + 1));
        }
        loop.FrameDone(screen,
                       told ? ScreenWrites{before->drawn, now.drawn, false} : ScreenWrites{});
        before = &now;
        ++frame;
    }
    loop.Stop();
    state.counters["points"] =
        benchmark::Counter(static_cast<double>(adapter.points), benchmark::Counter::kAvgIterations);
}

// The 60 frames of a turn in turn: more than the caches hold, as after the program's sleep
// between frames.
void ChangedFillsOfATurn(benchmark::State& state) {
    static const std::vector<Frame> frames = ATurn();
    Frames(state, frames, static_cast<int>(state.range(0)));
}
BENCHMARK(ChangedFillsOfATurn)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"factor", "told"});

// Two frames in turn, which stay in the cache as the frame just drawn does in the program.
void ChangedFillsInTheCache(benchmark::State& state) {
    static const std::vector<Frame> frames = [] {
        std::vector<Frame> turn = ATurn();
        return std::vector<Frame>{turn[10], turn[11]};
    }();
    Frames(state, frames, static_cast<int>(state.range(0)));
}
BENCHMARK(ChangedFillsInTheCache)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"factor", "told"});

}  // namespace

BENCHMARK_MAIN();
