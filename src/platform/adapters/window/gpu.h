// The window's GPU path: the frame expanded into a streaming texture, scaled and centred by
// SDL's renderer, presents in step with the display where it offers that. Picked by window.cpp.
#pragma once

#include "platform/adapters/window/presenter.h"

class GpuPresenter final : public Presenter {
  public:
    // `anyRenderer`: take whatever renderer SDL gives; otherwise refuse one that would draw on
    // the CPU (Mesa's rasterisers, SDL's software renderer), which the surface beats.
    explicit GpuPresenter(bool anyRenderer) : anyRenderer_(anyRenderer) {}
    bool Open(SDL_Window* window, const ScreenMode& mode, bool paced) override;
    void Close() override;
    void Show(const Framebuffer& screen, const FrameChange& change) override;
    double VsyncHz() const override { return vsync_ ? refreshHz_ : 0; }

  private:
    const bool anyRenderer_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;  // the picture with square pixels: EGA's 350 rows as 480
    const ScreenMode* mode_ = nullptr;
    int rows_ = 0;
    bool vsync_ = false;     // presents wait for the display's refresh
    double refreshHz_ = 60;  // the display's refresh rate, 60 when it does not say
};
