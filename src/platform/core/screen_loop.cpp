// The screen loop (screen_loop.h) and the adapter's default wait.
#include "screen_loop.h"

#include <algorithm>
#include <cstring>

#include "adapter.h"
#include "console_feed.h"
#include "host.h"

namespace {

// While held, how long each wait for the adapter's events lasts: the most a key that ends the
// hold waits to be seen, and a dozen wakes a second.
constexpr double kHoldLook = 0.08;

}  // namespace
#include "pixels.h"

void Adapter::Wait(double deadline) {
    const double left = deadline - HostNow();
    if (left > 0) HostSleep(left);
}

void ScreenLoop::Start(Adapter& adapter, const Pace& pace, Clock now) {
    void (*const whileHeld)() = whileHeld_;
    *this = ScreenLoop{};
    whileHeld_ = whileHeld;
    if (!adapter.ShowsFrames()) return;
    adapter_ = &adapter;
    now_ = now;
    pace_ = pace;
    StartPace(pace_, now_());
    lastVblank_ = due_ = now_();
}

void ScreenLoop::Stop() {
    *this = ScreenLoop{};
}

void ScreenLoop::FrameDone(const Framebuffer& screen) {
    if (adapter_ == nullptr) return;
    adapter_->FrameBoundary();
    const double refreshHz = adapter_->VsyncHz();
    if (refreshHz > 0 && pace_.paced) {
        // In step with the display: handed over in the refresh before the one it is due at.
        adapter_->Wait(VsyncHandOver(lastVblank_, due_, refreshHz));
        Present(screen, false);
        lastVblank_ = now_();
        adapter_->Wait(VsyncSettle(due_, lastVblank_, refreshHz));
        due_ = PacedDeadline(pace_, now_());
    } else {
        ShowAtPace(
            pace_, now_, [&] { Present(screen, false); },
            [&](double deadline) { adapter_->Wait(deadline); });
    }
    if (Held()) Hold(screen);
}

// The Pause key: the frame just shown stays, and the program waits here, its adapter taking
// events, until a key ends the hold or the break comes; then the beat starts afresh, so no frames
// hurry to catch up.
void ScreenLoop::Hold(const Framebuffer& screen) {
    Present(screen, false);  // what came after the frame shown, unpaced, is shown before the hold
    adapter_->Holding(true);
    while (Held() && !BreakNoted()) {
        adapter_->Wait(now_() + kHoldLook);
        if (whileHeld_ != nullptr) whileHeld_();
    }
    adapter_->Holding(false);
    RestartPace();
    lastVblank_ = due_ = now_();
}

void ScreenLoop::ShowLast(const Framebuffer& screen) {
    if (adapter_ != nullptr) Present(screen, true);
}

void ScreenLoop::ShowWholeAgain() {
    shown_.clear();
    if (adapter_ != nullptr && screen_ != nullptr) Present(*screen_, false);
}

// What changed since the frame on the screen, drawn by the adapter; once it took the frame, the
// copy of what it shows catches up within the change.
void ScreenLoop::Present(const Framebuffer& screen, bool last) {
    FrameChange change;
    const bool whole = shown_.size() != screen.Size();
    if (whole) {
        change.rect = PixelRect{0, 0, screen.width - 1, screen.height - 1};
    } else {
        change.shown = shown_.data();
        change.rect =
            ChangedRect(shown_.data(), screen.pixels, screen.width, screen.height, screen.pitch);
    }
    screen_ = &screen;
    const bool took = last ? adapter_->ShowLast(screen, change) : adapter_->Show(screen, change);
    if (!took) return;
    if (whole || shown_.size() != screen.Size()) {  // or the adapter forgot it meanwhile
        shown_.assign(screen.pixels, screen.pixels + screen.Size());
        return;
    }
    if (change.rect.Empty()) return;
    const auto width = static_cast<std::size_t>(change.rect.right - change.rect.left + 1);
    for (int y = change.rect.top; y <= change.rect.bottom; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * screen.pitch + change.rect.left;
        std::memcpy(shown_.data() + at, screen.pixels + at, width);
    }
}

ScreenLoop& TheScreenLoop() {
    static ScreenLoop loop;
    return loop;
}
