// The background's drawing, checked by drawing: a frame drawn over the one before, only where
// they differ, is the frame drawn whole; and every output pixel that changed lies in the damage
// marked, at each factor the outputs give, a shrunk picture and the EGA screen's rows included.
#include "platform/adapters/background/background_draw.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/modes.h"
#include "platform/core/pixels.h"
#include "support/reference_frame.h"

namespace {

struct Drawn {
    std::vector<std::uint32_t> pixels;
};

Drawn Whole(std::vector<std::uint8_t>& indices, const ScreenMode& mode, const Fit& fit, int w,
            int h) {
    const Framebuffer screen{mode.width, mode.height, mode.width, indices.data()};
    Drawn d{std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, 0x12345678u)};
    DrawChange(screen, SquareRows(mode), fit, PixelRect{}, true, d.pixels.data(), w, h);
    return d;
}

TEST(BackgroundDraw, AChangeDrawnOverTheFrameBeforeIsTheFrameAndLiesInItsDamage) {
    const struct {
        const char* card;
        int width, height, factor;
    } kOutputs[] = {
        {"vga", 1920, 1080, 2}, {"vga", 1280, 720, 1}, {"vga", 640, 480, 1},
        {"vga", 2560, 1440, 3}, {"vga", 600, 400, 0},  {"ega", 1920, 1080, 2},
    };
    for (const auto& o : kOutputs) {
        SCOPED_TRACE(std::string(o.card) + " on " + std::to_string(o.width) + "x" +
                     std::to_string(o.height));
        const ScreenMode& mode = *ModeOfCard(o.card);
        const Fit fit = FitPicture(o.width, o.height, mode);
        ASSERT_EQ(fit.factor, o.factor);
        std::vector<std::uint8_t> before = ReferenceFrame(10, mode.width, mode.height);
        std::vector<std::uint8_t> after = ReferenceFrame(11, mode.width, mode.height);
        const Framebuffer now{mode.width, mode.height, mode.width, after.data()};
        const PixelRect changed =
            ChangedRect(before.data(), after.data(), mode.width, mode.height, mode.width);
        ASSERT_FALSE(changed.Empty());

        Drawn over = Whole(before, mode, fit, o.width, o.height);
        const Drawn was = over;
        DrawChange(now, SquareRows(mode), fit, changed, false, over.pixels.data(), o.width,
                   o.height);
        const Drawn whole = Whole(after, mode, fit, o.width, o.height);
        EXPECT_EQ(over.pixels, whole.pixels) << "the change drawn over the frame before";

        const Area damage = DamageOf(changed, mode.height, SquareRows(mode), fit);
        int outside = 0;
        for (int y = 0; y < o.height; ++y)
            for (int x = 0; x < o.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * o.width + x;
                const bool in = x >= damage.x && x < damage.x + damage.w && y >= damage.y &&
                                y < damage.y + damage.h;
                if (was.pixels[i] != whole.pixels[i] && !in) ++outside;
            }
        EXPECT_EQ(outside, 0) << "changed pixels outside the damage";
        EXPECT_LE(damage.x + damage.w, o.width);
        EXPECT_LE(damage.y + damage.h, o.height);
    }
    EXPECT_EQ(DamageOf(PixelRect{}, 480, 480, Fit{2, 0, 0, 1280, 960}).w, 0);
}

}  // namespace
