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
    // What changed, as picture rows: the tiles where dots went away or appeared.
    parts_.clear();
    if (!whole) {
        const PixelRect changed =
            ChangedRect(onWindow_.data(), screen.pixels, screen.width, screen.height, screen.pitch);
        if (changed.Empty()) return;
        if (filling_) {
            // The surface is left as it is: only a whole redraw uses it again.
            Fill(screen, changed, fit);
            onWindow_.assign(screen.pixels, screen.pixels + screen.Size());
            return;
        }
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

// Each screen row that changed as rectangles of the window (the picture rows it shows, scaled),
// one request a colour: black over the row from its first change to its last, except where
// pixels stay lit, then every lit pixel in that stretch in its colour (black first, so the dots
// drawn after it stay). Far fewer rectangles than one a change: the gaps between the dots that
// went out are black already.
void SurfacePresenter::Fill(const Framebuffer& screen, const PixelRect& changed, const Fit& fit) {
    for (auto& rects : fills_) rects.clear();
    const int f = fit.factor;
    for (int y = changed.top; y <= changed.bottom; ++y) {
        const std::uint8_t* now = screen.pixels + static_cast<std::size_t>(y) * screen.pitch;
        const std::uint8_t* was = onWindow_.data() + static_cast<std::size_t>(y) * screen.pitch;
        int first = 0, last = 0;  // the row's first and last change
        if (!ChangedSpan(was, now, changed.left, changed.right, first, last)) continue;
        const PixelRect rows = PictureRowsOf(PixelRect{0, y, 0, y}, screen.height, rows_);
        const auto top = static_cast<std::int16_t>(fit.y + rows.top * f);
        const auto tall = static_cast<std::uint16_t>((rows.bottom - rows.top + 1) * f);
        auto add = [&](int colour, int from, int to) {
            fills_[static_cast<std::size_t>(colour)].push_back(
                X11Rect{static_cast<std::int16_t>(fit.x + from * f), top,
                        static_cast<std::uint16_t>((to - from + 1) * f), tall});
        };
        // Black runs between the pixels that stay lit; lit pixels in runs of one colour.
        int blackFrom = first;
        for (int x = first; x <= last; ++x) {
            if (x + 8 <= last + 1 && EightPixels(now + x) == 0) {  // black, eight at a time
                x += 7;
                continue;
            }
            const int c = now[x] & 0x0F;
            if (c == 0) continue;
            if (c == (was[x] & 0x0F)) {  // stays lit as it is: neither cleared nor drawn
                if (blackFrom < x) add(0, blackFrom, x - 1);
                blackFrom = x + 1;
                continue;
            }
            int end = x;
            while (end < last && (now[end + 1] & 0x0F) == c && now[end + 1] != was[end + 1]) ++end;
            add(c, x, end);
            x = end;
        }
        if (blackFrom <= last) add(0, blackFrom, last);
    }
    for (int c = 0; c < 16; ++c)
        X11Fill(colours_[c], fills_[static_cast<std::size_t>(c)].data(),
                static_cast<int>(fills_[static_cast<std::size_t>(c)].size()));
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
