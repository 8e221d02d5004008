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

void ScreenLoop::Note(const ScreenWrites& writes) {
    if (all_) return;
    if (writes.all || writes.cleared.size() != written_.size() ||
        writes.drawn.size() != written_.size()) {
        all_ = true;
        return;
    }
    for (std::size_t y = 0; y < written_.size(); ++y) {
        written_[y].Cover(writes.cleared[y]);
        written_[y].Cover(writes.drawn[y]);
    }
}

void ScreenLoop::FrameDone(const Framebuffer& screen, const ScreenWrites& writes) {
    if (adapter_ == nullptr) return;
    Note(writes);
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

void ScreenLoop::ShowLast(const Framebuffer& screen, const ScreenWrites& writes) {
    if (adapter_ == nullptr) return;
    Note(writes);
    Present(screen, true);
}

void ScreenLoop::ShowWholeAgain() {
    shown_.clear();
    if (adapter_ != nullptr && screen_ != nullptr) Present(*screen_, false);
}

// What changed since the frame on the screen, drawn by the adapter; once it took the frame, the
// copy of what it shows catches up within the change. Where the service said what it wrote, the
// change is looked for only there (the globe's disc), row by row.
void ScreenLoop::Present(const Framebuffer& screen, bool last) {
    FrameChange change;
    const bool whole = shown_.size() != screen.Size();
    if (whole) {
        change.rect = PixelRect{0, 0, screen.width - 1, screen.height - 1};
    } else if (all_ || written_.size() != static_cast<std::size_t>(screen.height)) {
        change.shown = shown_.data();
        change.rect =
            ChangedRect(shown_.data(), screen.pixels, screen.width, screen.height, screen.pitch);
    } else {
        change.shown = shown_.data();
        PixelRect& r = change.rect;
        r = PixelRect{screen.width, screen.height, -1, -1};
        for (int y = 0; y < screen.height; ++y) {
            const RowSpan w = written_[static_cast<std::size_t>(y)];
            RowSpan& c = changed_[static_cast<std::size_t>(y)];
            c = RowSpan{};
            if (w.Empty()) continue;
            const std::size_t row = static_cast<std::size_t>(y) * screen.pitch;
            if (!ChangedColumns(shown_.data() + row, screen.pixels + row, w.left, w.right, c.left,
                                c.right)) {
                c = RowSpan{};
                continue;
            }
            r.left = std::min(r.left, c.left);
            r.right = std::max(r.right, c.right);
            r.top = std::min(r.top, y);
            r.bottom = y;
        }
        if (r.right < 0) r = PixelRect{};
        change.rows = changed_;
    }
    screen_ = &screen;
    const bool took = last ? adapter_->ShowLast(screen, change) : adapter_->Show(screen, change);
    if (!took) return;  // what was written stays noted: the change is still against shown_
    all_ = false;
    written_.assign(static_cast<std::size_t>(screen.height), RowSpan{});
    changed_.resize(written_.size());
    if (whole || shown_.size() != screen.Size()) {  // or the adapter forgot it meanwhile
        shown_.assign(screen.pixels, screen.pixels + screen.Size());
        return;
    }
    if (change.rect.Empty()) return;
    for (int y = change.rect.top; y <= change.rect.bottom; ++y) {
        const RowSpan c = change.Columns(y);
        if (c.Empty()) continue;
        const std::size_t at = static_cast<std::size_t>(y) * screen.pitch + c.left;
        std::memcpy(shown_.data() + at, screen.pixels + at,
                    static_cast<std::size_t>(c.right - c.left + 1));
    }
}

ScreenLoop& TheScreenLoop() {
    static ScreenLoop loop;
    return loop;
}
