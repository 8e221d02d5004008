// The headless adapter: the screen lives in memory only, in the card's mode or at GLOBE_SIZE.
// Named by GLOBE_VIDEO=headless, never picked by detection; the test seam for everything above.
#include "adapter.h"
#include "graphics.h"

namespace {

class Headless final : public Adapter {
  public:
    std::int16_t Open(const ScreenMode& mode, const RunSettings& settings, int& width,
                      int& height) override {
        width = settings.customSize ? settings.width : mode.width;
        height = settings.customSize ? settings.height : mode.height;
        return grOk;
    }
    bool ShowsFrames() const override { return false; }
    void Close() override {}
};

}  // namespace

std::string DescribeHeadless(const RunSettings&) {
    return "can start: draws into memory only (snapshots, recordings)";
}

Adapter* ProbeHeadless(const RunSettings&) {
    static Headless adapter;
    return &adapter;
}
