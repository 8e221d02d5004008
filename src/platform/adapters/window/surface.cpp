#include "platform/adapters/window/surface.h"

#include <algorithm>

#include "platform/adapters/window/changes.h"

bool WindowSurface::Open(SDL_Window* w, const ScreenMode& mode) {
    window = w;
    mode_ = &mode;
    rows = SquareRows(mode);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        surface = nullptr;
        return false;
    }
    for (int i = 0; i < 16; ++i)
        colours[i] = SDL_MapRGB(surface->format, kDefaultPalette[i].r, kDefaultPalette[i].g,
                                kDefaultPalette[i].b);
    shown.clear();  // nothing of ours on it yet: the first frame is drawn whole
    return true;
}

void WindowSurface::Close() {
    surface = nullptr;
    window = nullptr;
    shown.clear();
}

Fit WindowSurface::Fitted() const {
    return FitPicture(surface->w, surface->h, *mode_);
}

bool WindowSurface::Current(const Framebuffer& screen) const {
    return surface != nullptr && shown.size() == screen.Size() && Fitted().factor > 0;
}

void WindowSurface::ShowWhole(const Framebuffer& screen) {
    if (surface == nullptr) return;
    const Fit fit = Fitted();
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    SDL_memset(base, 0, static_cast<std::size_t>(surface->h) * surface->pitch);
    auto* picture =
        reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(fit.y) * surface->pitch +
                                         static_cast<std::size_t>(fit.x) * 4);
    if (fit.factor == 0)
        Shrink(screen, fit.w, fit.h, picture);
    else
        ScaleToPixels(screen, rows, fit.factor, PixelRect{0, 0, screen.width - 1, rows - 1},
                      colours, picture, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
    shown.assign(screen.pixels, screen.pixels + screen.Size());
}

// A window smaller than the picture: nearest pixels, keeping the shape.
void WindowSurface::Shrink(const Framebuffer& screen, int fitW, int fitH, std::uint32_t* picture) {
    for (int y = 0; y < fitH; ++y) {
        const int t = static_cast<int>(static_cast<long long>(y) * rows / fitH);
        const std::uint8_t* src =
            screen.pixels +
            static_cast<std::size_t>(SourceRow(t, screen.height, rows)) * screen.pitch;
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(picture) +
                                                     static_cast<std::size_t>(y) * surface->pitch);
        for (int x = 0; x < fitW; ++x)
            row[x] = colours[src[static_cast<long long>(x) * screen.width / fitW] & 0x0F];
    }
}

bool X11FillsPresenter::Open(SDL_Window* window, const ScreenMode& mode, bool) {
    mode_ = &mode;
    if (!surface_.Open(window, mode) || !x11_.Open(window)) {
        Close();
        return false;
    }
    return true;
}

void X11FillsPresenter::Close() {
    x11_.Close();
    surface_.Close();
}

void X11FillsPresenter::Resized() {
    surface_.Open(surface_.window, *mode_);  // the old surface is gone: drawn whole next
}

// Only what changed, straight on the window; the surface keeps the frame it was last drawn
// whole with, so a whole redraw rewrites it all.
void X11FillsPresenter::Show(const Framebuffer& screen) {
    if (!surface_.Current(screen)) {
        surface_.ShowWhole(screen);
        return;
    }
    ChangedFills(surface_.shown.data(), screen,
                 PixelRect{0, 0, screen.width - 1, screen.height - 1}, surface_.rows,
                 surface_.Fitted(), fills_);
    if (fills_.Empty()) return;
    for (std::size_t c = 0; c < 16; ++c) {
        const auto points = fills_.Points(static_cast<int>(c));
        x11_.Draw(surface_.colours[c], points.data(), static_cast<int>(points.size()),
                  fills_.rects[c].data(), static_cast<int>(fills_.rects[c].size()));
    }
    x11_.Flush();
}

bool SurfaceTilesPresenter::Open(SDL_Window* window, const ScreenMode& mode, bool) {
    mode_ = &mode;
    return surface_.Open(window, mode);
}

void SurfaceTilesPresenter::Resized() {
    surface_.Open(surface_.window, *mode_);
}

// One walk over the frame: each changed pixel drawn into the surface as its block and its tile
// marked; then the marked tiles, merged along each row of tiles, sent.
void SurfaceTilesPresenter::Show(const Framebuffer& screen) {
    if (!surface_.Current(screen)) {
        surface_.ShowWhole(screen);
        return;
    }
    SDL_Surface* s = surface_.surface;
    const Fit fit = surface_.Fitted();
    const int f = fit.factor;
    const int across = (screen.width + kTile - 1) / kTile;
    const int down = (screen.height + kTile - 1) / kTile;
    dirty_.assign(static_cast<std::size_t>(across) * down, false);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    auto* base = static_cast<std::uint8_t*>(s->pixels) +
                 static_cast<std::size_t>(fit.y) * s->pitch + static_cast<std::size_t>(fit.x) * 4;
    bool any = false;
    ForEachChange(surface_.shown.data(), screen.pixels, screen.pitch,
                  PixelRect{0, 0, screen.width - 1, screen.height - 1},
                  [&](int x, int y, int pixel) {
                      any = true;
                      dirty_[static_cast<std::size_t>(y / kTile) * across + x / kTile] = true;
                      const std::uint32_t c = surface_.colours[pixel & 0x0F];
                      const PixelRect rows =
                          PictureRowsOf(PixelRect{x, y, x, y}, screen.height, surface_.rows);
                      for (int t = rows.top * f; t < (rows.bottom + 1) * f; ++t) {
                          auto* p = reinterpret_cast<std::uint32_t*>(
                                        base + static_cast<std::size_t>(t) * s->pitch) +
                                    static_cast<std::size_t>(x) * f;
                          std::fill(p, p + f, c);
                      }
                  });
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (!any) return;
    sent_.clear();
    for (int ty = 0; ty < down; ++ty) {
        const int top = ty * kTile, bottom = std::min(top + kTile, screen.height) - 1;
        const PixelRect rows =
            PictureRowsOf(PixelRect{0, top, 0, bottom}, screen.height, surface_.rows);
        for (int tx = 0; tx < across; ++tx) {
            if (!dirty_[static_cast<std::size_t>(ty) * across + tx]) continue;
            int end = tx;  // the run of dirty tiles from tx
            while (end + 1 < across && dirty_[static_cast<std::size_t>(ty) * across + end + 1])
                ++end;
            const int left = tx * kTile, right = std::min((end + 1) * kTile, screen.width) - 1;
            sent_.push_back(SDL_Rect{fit.x + left * f, fit.y + rows.top * f, (right - left + 1) * f,
                                     (rows.bottom - rows.top + 1) * f});
            tx = end;
        }
    }
    SDL_UpdateWindowSurfaceRects(surface_.window, sent_.data(), static_cast<int>(sent_.size()));
}
