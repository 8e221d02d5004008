// The window's CPU path on the SDL window surface (surface.h): drawn whole, or by tiles.
#include "platform/adapters/window/surface.h"

#include <algorithm>

#include "platform/core/pixels.h"

bool WindowSurface::Open(SDL_Window* w, const ScreenMode& mode) {
    FreeCanvas();
    window = w;
    mode_ = &mode;
    rows = SquareRows(mode);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return false;
    canvas = surface;
    if (surface->format->BytesPerPixel != 4) {
        canvas =
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
        if (canvas == nullptr) {
            surface = nullptr;
            return false;
        }
    }
    for (int i = 0; i < 16; ++i) {
        const Rgb c = kDefaultPalette[i];
        colours[i] = SDL_MapRGB(canvas->format, c.r, c.g, c.b);
    }
    drawn = false;  // nothing of ours on it yet: the first frame is drawn whole
    return true;
}

void WindowSurface::FreeCanvas() {
    // The window's surface belongs to SDL and must not be freed here; only a separate canvas is
    // ours.
    if (canvas != nullptr && canvas != surface) SDL_FreeSurface(canvas);
    canvas = nullptr;
}

void WindowSurface::Close() {
    FreeCanvas();
    surface = nullptr;
    window = nullptr;
    drawn = false;
}

Fit WindowSurface::Fitted() const {
    return FitPicture(surface->w, surface->h, *mode_);
}

bool WindowSurface::Current() const {
    return surface != nullptr && drawn && Fitted().factor > 0;
}

void WindowSurface::Send(const SDL_Rect* rects, int count) {
    if (canvas != surface)
        for (int i = 0; i < count; ++i) {
            // SDL_BlitSurface writes the clipped rectangle back into its target, so it gets a copy
            // and `rects` stays intact for the update below.
            SDL_Rect to = rects[i];
            SDL_BlitSurface(canvas, &rects[i], surface, &to);
        }
    SDL_UpdateWindowSurfaceRects(window, rects, count);
}

void WindowSurface::ShowWhole(const Framebuffer& screen) {
    if (surface == nullptr) return;
    const Fit fit = Fitted();
    if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return;
    auto* base = static_cast<std::uint8_t*>(canvas->pixels);
    SDL_memset(base, 0, static_cast<std::size_t>(canvas->h) * canvas->pitch);
    auto* picture =
        reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(fit.y) * canvas->pitch +
                                         static_cast<std::size_t>(fit.x) * 4);
    if (fit.factor == 0)
        ShrinkToPixels(screen, rows, fit.w, fit.h, colours, picture, canvas->pitch);
    else
        ScaleToPixels(screen, rows, fit.factor, PixelRect{0, 0, screen.width - 1, rows - 1},
                      colours, picture, canvas->pitch);
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    if (canvas != surface) SDL_BlitSurface(canvas, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(window);
    drawn = true;
}

bool SurfaceTilesPresenter::Open(SDL_Window* window, const ScreenMode& mode, bool) {
    mode_ = &mode;
    return surface_.Open(window, mode);
}

// SDL drops the window surface when the size changes, so it is fetched again; Open also clears
// `shown`, and the next Show draws everything.
void SurfaceTilesPresenter::Resized() {
    surface_.Open(surface_.window, *mode_);
}

// One walk over the change: each changed pixel drawn into the surface as its block and its tile
// marked; then the marked tiles, merged along each row of tiles, sent.
void SurfaceTilesPresenter::Show(const Framebuffer& screen, const FrameChange& change) {
    if (change.Whole() || !surface_.Current()) {
        surface_.ShowWhole(screen);
        return;
    }
    SDL_Surface* s = surface_.canvas;
    const Fit fit = surface_.Fitted();
    const int f = fit.factor;
    const int across = (screen.width + kTile - 1) / kTile;
    const int down = (screen.height + kTile - 1) / kTile;
    dirty_.assign(static_cast<std::size_t>(across) * down, false);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    auto* base = static_cast<std::uint8_t*>(s->pixels) +
                 static_cast<std::size_t>(fit.y) * s->pitch + static_cast<std::size_t>(fit.x) * 4;
    bool any = false;
    ForEachChange(
        change.shown, screen.pixels, screen.pitch, change.rect, [&](int x, int y, int pixel) {
            any = true;
            dirty_[static_cast<std::size_t>(y / kTile) * across + x / kTile] = true;
            const std::uint32_t c = surface_.colours[pixel & 0x0F];
            const PixelRect rows =
                PictureRowsOf(PixelRect{x, y, x, y}, screen.height, surface_.rows);
            for (int t = rows.top * f; t < (rows.bottom + 1) * f; ++t) {
                auto* p = reinterpret_cast<std::uint32_t*>(base +
                                                           static_cast<std::size_t>(t) * s->pitch) +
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
    surface_.Send(sent_.data(), static_cast<int>(sent_.size()));
}
