// The window's X11 presenter (x11_window.h): SDL's X connection and window (its window info),
// handed to the X11 room, which draws each change on the window.
#include "platform/adapters/window/x11_window.h"

#include <SDL_syswm.h>

#include "platform/x11/connection.h"
#include "platform/x11/drawing.h"

namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) &&
           info.subsystem == SDL_SYSWM_X11;
}

class X11FillsPresenter final : public Presenter {
  public:
    bool Open(SDL_Window* window, const ScreenMode& mode, bool) override {
        window_ = window;
        SDL_SysWMinfo info;
        if (!X11Info(window, info) || !x11_.OpenOn(info.info.x11.display, info.info.x11.window)) {
            x11_.Close();
            return false;
        }
        picture_.Start(x11_, mode);
        return true;
    }
    void Close() override {
        x11_.Close();
        picture_.Forget();
        window_ = nullptr;
    }
    void Show(const Framebuffer& screen, const FrameChange& change) override {
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        picture_.Show(screen, change, Area{0, 0, width, height});
    }

  private:
    SDL_Window* window_ = nullptr;
    X11Drawing x11_;
    X11Picture picture_;
};

}  // namespace

Presenter& X11Presenter() {
    static X11FillsPresenter presenter;
    return presenter;
}

int X11WindowProtocolErrors(SDL_Window* window) {
    SDL_SysWMinfo info;
    return X11ProtocolErrors(X11Info(window, info) ? info.info.x11.display : nullptr);
}
