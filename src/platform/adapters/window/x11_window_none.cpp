// Where there is no X11 (the Windows build): an SDL window is never an X11 one.
#include "platform/adapters/window/x11_window.h"

namespace {

class NoX11 final : public Presenter {
  public:
    bool Open(SDL_Window*, const ScreenMode&, bool) override { return false; }
    void Close() override {}
    void Show(const Framebuffer&, const FrameChange&) override {}
};

}  // namespace

Presenter& X11Presenter() {
    static NoX11 presenter;
    return presenter;
}

int X11WindowProtocolErrors(SDL_Window*) {
    return 0;
}
