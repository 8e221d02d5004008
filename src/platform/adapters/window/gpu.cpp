// The GPU presenter (gpu.h): a streaming texture scaled by SDL's renderer, in step with the
// display where vsync holds, else paced by the clock.
#include "platform/adapters/window/gpu.h"

#include <string_view>

#include "platform/adapters/window/present_choice.h"
#include "platform/core/fit.h"
#include "platform/core/host.h"
#include "platform/core/pixels.h"
#include "platform/x11/queries.h"

// Paced, presents wait for the display's refresh (vsync), so a frame is never torn; unpaced,
// they do not, or the loop would run at the display's rate.
bool GpuPresenter::Open(SDL_Window* window, const ScreenMode& mode, bool paced) {
    mode_ = &mode;
    rows_ = SquareRows(mode);
    if (!anyRenderer_ && GlRendersOnTheCpu(window)) return false;
    const Uint32 vsync = paced ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (renderer_ == nullptr && anyRenderer_)
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr || (!anyRenderer_ && IsSoftwareRenderer(renderer_))) {
        Close();
        return false;
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 mode.width, rows_);
    if (texture_ == nullptr) {
        Close();
        return false;
    }
    SDL_RendererInfo info;
    vsync_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    refreshHz_ = DisplayRefreshHz(window);
    // Without vsync a present can tear, on an X server with no compositing manager: say so
    // once; elsewhere (Wayland, a compositor, Windows) every present is shown whole.
    const bool x11 = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
    if (paced && !vsync_ && x11 && !X11Composited(HostEnvironment("DISPLAY")))
        HostDiagnostic(
            "this display cannot show frames in step with its refresh: paced by "
            "the clock, a frame may tear");
    return true;
}

void GpuPresenter::Close() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
    vsync_ = false;
}

// The indexed frame expanded through the palette into the texture, then put on the window
// scaled and centred on black; the renderer redraws all of it every time.
void GpuPresenter::Show(const Framebuffer& screen, const FrameChange&) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        ExpandToArgb(screen, rows_, static_cast<std::uint32_t*>(pixels), pitch);
        SDL_UnlockTexture(texture_);
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Fit fit = FitPicture(outW, outH, *mode_);
    const SDL_Rect dest{fit.x, fit.y, fit.w, fit.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
}
