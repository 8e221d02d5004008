#include "platform/adapters/window/surface.h"

bool SurfacePresenter::Open(SDL_Window* window, const ScreenMode& mode) {
    window_ = window;
    mode_ = &mode;
    rows_ = SquareRows(mode);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr || surface_->format->BytesPerPixel != 4) {
        surface_ = nullptr;
        return false;
    }
    for (int i = 0; i < 16; ++i)
        colours_[i] = SDL_MapRGB(surface_->format, kDefaultPalette[i].r, kDefaultPalette[i].g,
                                 kDefaultPalette[i].b);
    onWindow_.clear();  // nothing of ours on it yet: the first frame is drawn whole
    filling_ = X11FillOpen(window_);
    return true;
}

void SurfacePresenter::Close() {
    if (filling_) X11FillClose();
    filling_ = false;
    surface_ = nullptr;
    window_ = nullptr;
    onWindow_.clear();
}

void SurfacePresenter::Present(const Framebuffer& screen) {
    if (surface_ == nullptr) return;
    const Fit fit = FitPicture(surface_->w, surface_->h, *mode_);
    const bool whole = onWindow_.size() != screen.Size() || fit.factor == 0;
    if (!whole && filling_) {
        Fill(screen, fit);  // brings onWindow_ up to date
        return;
    }
    // What changed, as picture rows: the tiles where dots went away or appeared.
    parts_.clear();
    if (!whole) {
        const PixelRect changed =
            ChangedRect(onWindow_.data(), screen.pixels, screen.width, screen.height, screen.pitch);
        if (changed.Empty()) return;
        ChangedTiles(onWindow_.data(), screen.pixels, screen.pitch, changed, kTile, tiles_);
        for (const PixelRect& t : tiles_) parts_.push_back(PictureRowsOf(t, screen.height, rows_));
    }
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return;
    auto* base = static_cast<std::uint8_t*>(surface_->pixels);
    if (whole) SDL_memset(base, 0, static_cast<std::size_t>(surface_->h) * surface_->pitch);
    auto* picture =
        reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(fit.y) * surface_->pitch +
                                         static_cast<std::size_t>(fit.x) * 4);
    if (fit.factor == 0)
        Shrink(screen, fit.w, fit.h, picture);
    else if (whole)
        ScaleToPixels(screen, rows_, fit.factor, PixelRect{0, 0, screen.width - 1, rows_ - 1},
                      colours_, picture, surface_->pitch);
    else  // the surface still shows the last frame: only the dots that moved are drawn
        for (const PixelRect& part : parts_)
            ScaleChangesToPixels(screen, onWindow_.data(), rows_, fit.factor, part, colours_,
                                 picture, surface_->pitch);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else {
        sent_.clear();
        for (const PixelRect& part : parts_)
            sent_.push_back(SDL_Rect{fit.x + part.left * fit.factor, fit.y + part.top * fit.factor,
                                     (part.right - part.left + 1) * fit.factor,
                                     (part.bottom - part.top + 1) * fit.factor});
        SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
    }
    onWindow_.assign(screen.pixels, screen.pixels + screen.Size());
}

// Only what changed, straight on the window; the surface keeps the frame it was last drawn
// with, so a whole redraw rewrites it all.
void SurfacePresenter::Fill(const Framebuffer& screen, const Fit& fit) {
    ChangedFills(onWindow_.data(), screen, PixelRect{0, 0, screen.width - 1, screen.height - 1},
                 rows_, fit, fills_);
    if (fills_.Empty()) return;
    for (std::size_t c = 0; c < 16; ++c) {
        const auto points = fills_.Points(static_cast<int>(c));
        X11Draw(colours_[c], points.data(), static_cast<int>(points.size()), fills_.rects[c].data(),
                static_cast<int>(fills_.rects[c].size()));
    }
    X11FillDone();
}

// A window smaller than the picture: nearest pixels, keeping the shape.
void SurfacePresenter::Shrink(const Framebuffer& screen, int fitW, int fitH,
                              std::uint32_t* picture) {
    for (int y = 0; y < fitH; ++y) {
        const int t = static_cast<int>(static_cast<long long>(y) * rows_ / fitH);
        const std::uint8_t* src =
            screen.pixels +
            static_cast<std::size_t>(SourceRow(t, screen.height, rows_)) * screen.pitch;
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(picture) +
                                                     static_cast<std::size_t>(y) * surface_->pitch);
        for (int x = 0; x < fitW; ++x)
            row[x] = colours_[src[static_cast<long long>(x) * screen.width / fitW] & 0x0F];
    }
}
