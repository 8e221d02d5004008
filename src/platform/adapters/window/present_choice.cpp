// The presenter choice and the probes behind it (present_choice.h).
#include "platform/adapters/window/present_choice.h"

#include <algorithm>
#include <string_view>

namespace {

bool SoftwareGlRenderer(const char* text) {
    if (text == nullptr) return false;
    const std::string_view gl(text);
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast"})
        if (gl.find(soft) != std::string_view::npos) return true;
    return false;
}

}  // namespace

std::vector<PresenterKind> PresentersToTry(PresentWay asked, bool x11, bool directRendering) {
    using K = PresenterKind;
    std::vector<K> cpu;
    if (x11) cpu.push_back(K::X11Fills);
    cpu.push_back(K::SurfaceTiles);
    switch (asked) {
        case PresentWay::Gpu: return {K::AnyRenderer};
        case PresentWay::Cpu: return cpu;
        case PresentWay::Auto: break;
    }
    std::vector<K> ways;
    if (!x11 || directRendering) ways.push_back(K::Gpu);
    ways.insert(ways.end(), cpu.begin(), cpu.end());
    ways.push_back(K::AnyRenderer);
    return ways;
}

bool UsesRenderer(PresenterKind kind) {
    return kind == PresenterKind::Gpu || kind == PresenterKind::AnyRenderer;
}

Uint32 RendererWindowFlags() {
    SDL_RendererInfo info;
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const char* name = wanted != nullptr && *wanted != '\0'     ? wanted
                       : SDL_GetRenderDriverInfo(0, &info) == 0 ? info.name
                                                                : "";
    const std::string_view driver(name);
    if (driver == "opengl" || driver == "opengles2" || driver == "opengles")
        return SDL_WINDOW_OPENGL;
    return 0;
}

bool GlRendersOnTheCpu(SDL_Window* window) {
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const bool soft = glGetString != nullptr &&
                      SoftwareGlRenderer(reinterpret_cast<const char*>(glGetString(kGlRenderer)));
    SDL_GL_DeleteContext(context);
    return soft;
}

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && std::string_view(info.name) == "software";
}

bool InStepWithDisplay(bool paced, int fps, int refreshHz) {
    return paced && fps <= refreshHz;
}

int DisplayRefreshHz(SDL_Window* window) {
    SDL_DisplayMode display;
    const bool known =
        SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) == 0;
    return known && display.refresh_rate > 0 ? display.refresh_rate : 60;
}
