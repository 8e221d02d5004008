// The canvas adapter: each frame is expanded to RGBA and put on the page's canvas (page.js
// scales it by whole factors); between frames the program sleeps, which yields to the browser,
// and while nobody sees the screen it waits.
// Key events queued by the page are mapped here, by dom_keys.h.
#include "platform/adapters/canvas/canvas.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/adapters/canvas/dom_keys.h"
#include "platform/core/console_feed.h"
#include "platform/core/graphics.h"
#include "platform/core/host.h"
#include "platform/core/pixels.h"
#include "platform/core/screen_loop.h"

namespace {

// clang-format off
EM_JS(int, JsHasScreen, (), {
    return Module.globe ? 1 : 0;
});

EM_JS(void, JsGraphicsOn, (int width, int height), {
    Module.globe.graphicsOn(width, height);
});

// Rows top..top+rows-1 of the RGBA picture changed, columns left..left+columns-1 of them.
EM_JS(void, JsShowFrame, (const std::uint8_t* rgba, int width, int top, int rows, int left,
                          int columns), {
    var start = rgba + top * width * 4;
    Module.globe.showFrame(HEAPU8.subarray(start, start + rows * width * 4), top, left, columns);
});

EM_JS(void, JsGraphicsOff, (), {
    Module.globe.graphicsOff();
});

EM_JS(void, JsHolding, (int on), {
    Module.globe.holding(on !== 0);
});

// Whether anyone sees the screen; and the wait until someone does (the page's promise).
EM_JS(int, JsSeen, (), {
    return Module.globe.seen() ? 1 : 0;
});

EM_ASYNC_JS(void, JsWhenSeen, (), {
    await Module.globe.whenSeen();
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
    std::int16_t Open(const ScreenMode& mode, const RunSettings& settings, int& width,
                      int& height) override {
        rows_ = SquareRows(mode);
        paced_ = settings.pace == PaceChoice::Paced;
        width_ = mode.width;
        // ImageData bytes are R, G, B, A: as a little-endian word, A B G R.
        for (int i = 0; i < 16; ++i)
            colours_[i] = 0xFF000000u | std::uint32_t{kDefaultPalette[i].b} << 16 |
                          std::uint32_t{kDefaultPalette[i].g} << 8 | kDefaultPalette[i].r;
        rgba_.assign(static_cast<std::size_t>(width_) * rows_, colours_[0]);
        JsGraphicsOn(width_, rows_);
        width = mode.width;
        height = mode.height;
        return grOk;
    }

    // Nobody sees the screen (the tab hidden, the page scrolled away in the page that holds
    // it): the run waits at this frame and costs nothing, and takes up its beat again from
    // here, without hurrying to catch up.
    void FrameBoundary() override {
        if (JsSeen()) return;
        while (!JsSeen()) JsWhenSeen();
        TheScreenLoop().RestartPace();
    }

    bool Show(const Framebuffer& screen, const FrameChange& change) override {
        Draw(screen, change);
        // Unpaced, a yield after each frame shown so the page lives.
        if (!paced_) emscripten_sleep(0);
        return true;
    }

    // The frame the run ended on (Esc, the break) stays on the canvas, under the text the
    // program writes then.
    bool ShowLast(const Framebuffer& screen, const FrameChange& change) override {
        Draw(screen, change);
        return true;
    }

    // Sleeps, which yields to the browser, even when the frame is already late; then takes the
    // keys that came meanwhile (while held, the one that ends the hold).
    void Wait(double deadline) override {
        HostSleep(deadline - HostNow());
        PumpInput();
    }

    void Holding(bool on) override { JsHolding(on ? 1 : 0); }

    void PumpInput() override {
        char key[32], code[32];
        int modifiers = 0;
        while (JsTakeKey(key, sizeof key, code, sizeof code, &modifiers)) {
            const DomKey k = MapDomKey(key, code, modifiers);
            if (k.action == DomAction::Break) NoteBreak();
            if (k.action == DomAction::Hold) NoteHold();
            if (k.action == DomAction::Deliver) QueueKey(k);
        }
    }

    void Close() override { JsGraphicsOff(); }

  private:
    // Expands and sends only the rectangle that changed since the frame on the canvas.
    void Draw(const Framebuffer& screen, const FrameChange& change) {
        if (change.rect.Empty()) return;
        const PixelRect part = change.Whole() ? PixelRect{0, 0, width_ - 1, rows_ - 1}
                                              : PictureRowsOf(change.rect, screen.height, rows_);
        ScaleToPixels(screen, rows_, 1, part, colours_, rgba_.data(), width_ * 4);
        JsShowFrame(reinterpret_cast<const std::uint8_t*>(rgba_.data()), width_, part.top,
                    part.bottom - part.top + 1, part.left, part.right - part.left + 1);
    }

    int width_ = 0, rows_ = 0;
    bool paced_ = true;
    std::uint32_t colours_[16] = {};
    std::vector<std::uint32_t> rgba_;  // the picture on the canvas, as RGBA
};

}  // namespace

Adapter* ProbeCanvas(const RunSettings&) {
    static Canvas adapter;
    return JsHasScreen() ? &adapter : nullptr;
}

// The page's Pause button and its message API's pause and resume: the same hold as the Pause
// key's; resumed so, no key is thrown away.
extern "C" EMSCRIPTEN_KEEPALIVE void globe_pause() {
    NoteHold();
}

extern "C" EMSCRIPTEN_KEEPALIVE void globe_resume() {
    EndHold();
}
