// The headless adapter: the screen lives in memory only, at GLOBE_SIZE (default 640x480).
// Chosen by the graphics service when GLOBE_VIDEO=headless; the test seam for everything above.
#include "adapter.h"
#include "graphics.h"

namespace {

class Headless final : public Adapter {
  public:
    const char* DriverName() const override { return "EGAVGA"; }
    std::int16_t Open(const GraphicsSettings& settings, int& width, int& height) override {
        width = settings.width;
        height = settings.height;
        return grOk;
    }
    void Close() override {}
};

}  // namespace

Adapter& HeadlessAdapter() {
    static Headless adapter;
    return adapter;
}
