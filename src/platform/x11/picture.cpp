// What an X11 window shows of the screen (drawing.h): the changed pixels as fills, or the whole
// picture, scaled, shrunk or drawn keeping every dot.
#include "platform/core/pixels.h"
#include "platform/x11/drawing.h"

void X11Picture::Start(X11Drawing& x11, const ScreenMode& mode) {
    x11_ = &x11;
    mode_ = &mode;
    rows_ = SquareRows(mode);
    drawn_ = false;
    for (int i = 0; i < 16; ++i) colours_[i] = x11.Pixel(kDefaultPalette[i]);
}

// Only what changed, straight on the window, over the frame it shows; after a resize or an
// expose, all of it.
void X11Picture::Show(const Framebuffer& screen, const FrameChange& change, const Area& area,
                      bool keepDots) {
    Fit fit = FitPicture(area.w, area.h, *mode_);
    fit.x += area.x;
    fit.y += area.y;
    const bool moved = area.x != drawnArea_.x || area.y != drawnArea_.y || area.w != drawnArea_.w ||
                       area.h != drawnArea_.h;
    if (change.Whole() || !drawn_ || moved || fit.factor == 0) {
        ShowWhole(screen, area, fit, keepDots);
        return;
    }
    ChangedFills(change.shown, screen, change.rect, rows_, fit, fills_);
    if (fills_.Empty()) return;
    for (std::size_t c = 0; c < 16; ++c) {
        const auto points = fills_.Points(static_cast<int>(c));
        x11_->Draw(colours_[c], points.data(), static_cast<int>(points.size()),
                   fills_.rects[c].data(), static_cast<int>(fills_.rects[c].size()));
    }
    x11_->Flush();
}

void X11Picture::ShowWhole(const Framebuffer& screen, const Area& area, const Fit& fit,
                           bool keepDots) {
    picture_.resize(static_cast<std::size_t>(fit.w) * fit.h);
    if (fit.factor == 0 && keepDots)
        ShrinkKeepingDots(screen, rows_, fit.w, fit.h, colours_, picture_.data());
    else if (fit.factor == 0)
        ShrinkToPixels(screen, rows_, fit.w, fit.h, colours_, picture_.data(), fit.w * 4);
    else
        ScaleToPixels(screen, rows_, fit.factor, PixelRect{0, 0, screen.width - 1, rows_ - 1},
                      colours_, picture_.data(), fit.w * 4);
    x11_->PutWhole(area, picture_, fit.x, fit.y, fit.w, fit.h);
    x11_->Flush();
    // Shrunk, it is drawn whole every time: the changes' points assume a whole factor.
    drawn_ = fit.factor != 0;
    drawnArea_ = area;
}
