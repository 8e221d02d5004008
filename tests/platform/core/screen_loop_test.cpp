// Unit tests of the screen loop on a fake clock, with an adapter that notes what it is given:
// the pace held or not, the change against the frame the adapter shows (also when it passes a
// frame over or the screen loses its picture), the vsync hand-over, and no pace for the headless.
#include "platform/core/screen_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/adapter.h"
#include "platform/core/console.h"
#include "platform/core/console_feed.h"

namespace {

constexpr double kPeriod = 1.0 / 60.0;
double fakeClock = 0;
double Now() {
    return fakeClock;
}

struct Given {
    bool whole;
    PixelRect rect;
    int changed;  // the pixels that differ from what the adapter shows
};

class Noting final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode&, const RunSettings&, int&, int&) override { return 0; }
    void Close() override {}
    bool ShowsFrames() const override { return shows; }
    bool Show(const Framebuffer& screen, const FrameChange& change) override {
        int changed = 0;
        for (std::size_t i = 0; i < screen.Size(); ++i)
            changed += change.Whole() || change.shown[i] != screen.pixels[i];
        given.push_back({change.Whole(), change.rect, changed});
        shownAt.push_back(fakeClock);
        fakeClock += 0.002;  // drawing takes a while
        // With vsync, the present returns at the display's next refresh.
        if (vsync > 0) fakeClock = std::ceil(fakeClock * vsync - 1e-9) / vsync;
        return takes;
    }
    void Wait(double deadline) override {
        waits.push_back(deadline);
        if (deadline > fakeClock) fakeClock = deadline;
        // While held, a key comes at the wait asked for: the one that ends the hold.
        if (Held() && --waitsToAKey == 0) QueueKey('k');
    }
    double VsyncHz() const override { return vsync; }

    bool shows = true, takes = true;
    double vsync = 0;
    int waitsToAKey = 0;
    std::vector<Given> given;
    std::vector<double> waits;
    std::vector<double> shownAt;
};

// An 8 x 4 screen on which frame k lights pixel (k, k % 4).
struct Screen {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(32);
    Framebuffer fb{8, 4, 8, pixels.data()};
    void Draw(int k) {
        std::fill(pixels.begin(), pixels.end(), 0);
        pixels[static_cast<std::size_t>((k % 4) * 8 + k % 8)] = 9;
    }
};

Pace Paced(bool paced) {
    return PaceFor(paced, 60);
}

TEST(ScreenLoop, PacedShowsEveryFrameOnTheBeatWithWhatChangedSinceTheLast) {
    fakeClock = 5.0;
    Noting adapter;
    ScreenLoop loop;
    loop.Start(adapter, Paced(true), Now);
    Screen s;
    for (int k = 0; k < 4; ++k) {
        s.Draw(k);
        loop.FrameDone(s.fb);
    }
    ASSERT_EQ(adapter.given.size(), 4u);
    EXPECT_TRUE(adapter.given[0].whole);
    for (int k = 1; k < 4; ++k) {
        const Given& g = adapter.given[static_cast<std::size_t>(k)];
        EXPECT_FALSE(g.whole);
        EXPECT_EQ(g.changed, 2);  // one dot gone, one come
        EXPECT_EQ(g.rect.left, k - 1);
        EXPECT_EQ(g.rect.right, k);
        EXPECT_EQ(g.rect.top, k - 1);
        EXPECT_EQ(g.rect.bottom, k);
    }
    ASSERT_EQ(adapter.waits.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(adapter.waits[k], 5.0 + (k + 1) * kPeriod, 1e-9);
}

// Unpaced, frames come faster than the period: at most one a period is shown, nothing waits, and
// each change is against the frame shown, not the one drawn before.
TEST(ScreenLoop, UnpacedPassesFramesOverAndChangesAgainstTheFrameShown) {
    fakeClock = 0;
    Noting adapter;
    ScreenLoop loop;
    loop.Start(adapter, Paced(false), Now);
    Screen s;
    for (int k = 0; k < 40; ++k) {
        s.Draw(k);
        loop.FrameDone(s.fb);
        fakeClock += 0.001;
    }
    EXPECT_TRUE(adapter.waits.empty());
    ASSERT_GE(adapter.given.size(), 2u);
    EXPECT_LE(adapter.given.size(), 40 * 0.003 / kPeriod + 1);
    for (std::size_t i = 1; i < adapter.given.size(); ++i) EXPECT_EQ(adapter.given[i].changed, 2);
}

TEST(ScreenLoop, AFramePassedOverByTheAdapterLeavesTheChangeAgainstWhatItShows) {
    fakeClock = 0;
    Noting adapter;
    ScreenLoop loop;
    loop.Start(adapter, Paced(true), Now);
    Screen s;
    s.Draw(0);
    loop.FrameDone(s.fb);
    adapter.takes = false;  // a terminal still taking frame 0
    s.Draw(1);
    loop.FrameDone(s.fb);
    adapter.takes = true;
    s.Draw(2);
    loop.FrameDone(s.fb);
    ASSERT_EQ(adapter.given.size(), 3u);
    // Frame 2 against frame 0: pixel (0, 0) gone, (2, 2) come; the rectangle spans both.
    EXPECT_EQ(adapter.given[2].changed, 2);
    EXPECT_EQ(adapter.given[2].rect.left, 0);
    EXPECT_EQ(adapter.given[2].rect.right, 2);
}

TEST(ScreenLoop, AScreenThatLostItsPictureGetsItWhole) {
    fakeClock = 0;
    Noting adapter;
    ScreenLoop loop;
    loop.Start(adapter, Paced(true), Now);
    Screen s;
    s.Draw(0);
    loop.FrameDone(s.fb);
    // An expose: the frame last shown goes again at once, whole.
    loop.ShowWholeAgain();
    ASSERT_EQ(adapter.given.size(), 2u);
    EXPECT_TRUE(adapter.given[1].whole);
    // A resize: the next frame goes whole; the one after it, only its change.
    loop.ShowWholeNext();
    for (int k = 1; k <= 2; ++k) {
        s.Draw(k);
        loop.FrameDone(s.fb);
    }
    ASSERT_EQ(adapter.given.size(), 4u);
    EXPECT_TRUE(adapter.given[2].whole);
    EXPECT_FALSE(adapter.given[3].whole);
    // The last frame at once, with no wait.
    const std::size_t waits = adapter.waits.size();
    s.Draw(3);
    loop.ShowLast(s.fb);
    EXPECT_EQ(adapter.given.back().changed, 2);
    EXPECT_EQ(adapter.waits.size(), waits);
}

// With vsync at 60 Hz each frame is presented at its own refresh: one a period, none missed.
TEST(ScreenLoop, InStepWithTheDisplayTheFramesKeepTheBeat) {
    fakeClock = 1.0;
    Noting adapter;
    adapter.vsync = 60;
    ScreenLoop loop;
    loop.Start(adapter, Paced(true), Now);
    Screen s;
    for (int k = 0; k < 30; ++k) {
        s.Draw(k);
        loop.FrameDone(s.fb);
    }
    ASSERT_EQ(adapter.given.size(), 30u);
    for (std::size_t k = 2; k < 30; ++k)
        EXPECT_NEAR(adapter.shownAt[k] - adapter.shownAt[k - 1], kPeriod, 1e-9) << k;
}

// The Pause key held it after frame 1: the frame stays up while the adapter waits for events,
// the key that ends the hold is thrown away, and the beat starts afresh from the end of the hold:
// no burst of frames to catch up.
TEST(ScreenLoop, AHoldKeepsTheFrameUntilAKeyAndTheBeatStartsAfresh) {
    ResetConsoleForTest();
    fakeClock = 0;
    Noting adapter;
    ScreenLoop loop;
    loop.Start(adapter, Paced(true), Now);
    Screen s;
    s.Draw(0);
    loop.FrameDone(s.fb);
    NoteHold();
    adapter.waitsToAKey = 30;
    s.Draw(1);
    loop.FrameDone(s.fb);  // held here
    EXPECT_FALSE(Held());
    EXPECT_FALSE(KeyWaiting()) << "the key that ended the hold is thrown away";
    EXPECT_GE(fakeClock, 2.0) << "thirty waits for events";
    const double resumed = fakeClock;
    const std::size_t shown = adapter.given.size();
    s.Draw(2);
    loop.FrameDone(s.fb);
    ASSERT_EQ(adapter.given.size(), shown + 1);
    EXPECT_NEAR(adapter.waits.back(), resumed + kPeriod, 0.003) << "one period after the hold";
}

TEST(ScreenLoop, AnAdapterThatShowsNoFramesIsLeftAlone) {
    Noting adapter;
    adapter.shows = false;
    ScreenLoop loop;
    loop.Start(adapter, Paced(true), Now);
    Screen s;
    s.Draw(0);
    loop.FrameDone(s.fb);
    loop.ShowLast(s.fb);
    loop.ShowWholeAgain();
    EXPECT_TRUE(adapter.given.empty());
    EXPECT_TRUE(adapter.waits.empty());
}

}  // namespace
