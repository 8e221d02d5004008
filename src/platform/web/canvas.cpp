// The canvas adapter: each frame is expanded to RGBA and put on the page's canvas (page.js
// scales it by whole factors); between frames the program sleeps, which yields to the browser.
// Key events queued by the page are mapped here, by dom_keys.h.
#include "platform/web/canvas.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/console_feed.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/pacing.h"
#include "platform/web/dom_keys.h"

namespace {

// clang-format off
EM_JS(int, JsHasScreen, (), {
    return Module.globe ? 1 : 0;
});

EM_JS(void, JsGraphicsOn, (int width, int height), {
    Module.globe.graphicsOn(width, height);
});

EM_JS(void, JsShowFrame, (const std::uint8_t* rgba, int width, int height), {
    Module.globe.showFrame(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

EM_JS(void, JsGraphicsOff, (), {
    Module.globe.graphicsOff();
});

// The next key event the page queued: its key and code, and the modifiers; 0 if none.
EM_JS(int, JsTakeKey, (char* key, int keySize, char* code, int codeSize, int* modifiers), {
    var e = Module.globe.takeKey();
    if (!e) return 0;
    stringToUTF8(e.key, key, keySize);
    stringToUTF8(e.code, code, codeSize);
    HEAP32[modifiers >> 2] = e.modifiers;
    return 1;
});
// clang-format on

class Canvas final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const GraphicsSettings& settings, int& width,
                      int& height) override {
        rows_ = SquareRows(mode);
        paced_ = settings.pace == PaceChoice::Display;
        width_ = mode.width;
        // ImageData bytes are R, G, B, A: as a little-endian word, A B G R.
        for (int i = 0; i < 16; ++i)
            colours_[i] = 0xFF000000u | std::uint32_t{kDefaultPalette[i].b} << 16 |
                          std::uint32_t{kDefaultPalette[i].g} << 8 | kDefaultPalette[i].r;
        rgba_.assign(static_cast<std::size_t>(width_) * rows_, 0);
        JsGraphicsOn(width_, rows_);
        width = mode.width;
        height = mode.height;
        StartPace(pace_, HostNow());
        return grOk;
    }

    void FrameDone(const Framebuffer& screen) override {
        screen_ = &screen;
        if (!paced_) {
            // Unpaced: the newest whole frame once per period, and a yield so the page lives.
            if (ShowUnpaced(pace_, HostNow())) {
                Show(screen);
                emscripten_sleep(0);
            }
            return;
        }
        Show(screen);
        HostSleep(PacedDeadline(pace_, HostNow()) - HostNow());
    }

    void PumpInput() override {
        char key[32], code[32];
        int modifiers = 0;
        while (JsTakeKey(key, sizeof key, code, sizeof code, &modifiers)) {
            const DomKey k = MapDomKey(key, code, modifiers);
            if (k.action == DomAction::Break) NoteBreak();
            if (k.action == DomAction::Deliver) QueueKey(k);
        }
    }

    // The run ends with graphics on (the break key): the frame drawn last stays on the canvas,
    // under the text the program writes then.
    void Restore() override {
        if (screen_ != nullptr) Show(*screen_);
    }

    void Close() override {
        screen_ = nullptr;
        JsGraphicsOff();
    }

  private:
    void Show(const Framebuffer& screen) {
        ScaleToPixels(screen, rows_, 1, PixelRect{0, 0, width_ - 1, rows_ - 1}, colours_,
                      rgba_.data(), width_ * 4);
        JsShowFrame(reinterpret_cast<const std::uint8_t*>(rgba_.data()), width_, rows_);
    }

    int width_ = 0, rows_ = 0;
    bool paced_ = true;
    Pace pace_;
    std::uint32_t colours_[16] = {};
    std::vector<std::uint32_t> rgba_;
    const Framebuffer* screen_ = nullptr;
};

}  // namespace

Adapter* ProbeCanvas() {
    static Canvas adapter;
    return JsHasScreen() ? &adapter : nullptr;
}
