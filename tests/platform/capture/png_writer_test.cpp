// Unit test of the snapshot PNG format: 8-bit palette, the 16 default colours, indices kept,
// and a clear failure for a path that cannot be written.
#include "platform/capture/png_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/png_read.h"

namespace {

TEST(PalettePng, RoundTripsIndicesAndTheDefaultPalette) {
    std::vector<std::uint8_t> pixels(15);
    for (int i = 0; i < 15; ++i) pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    Framebuffer screen{5, 3, 5, pixels.data()};
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("globe-png-" + std::to_string(getpid()) + ".png"))
                                 .string();
    std::string error;
    ASSERT_TRUE(WritePalettePng(path, screen, error)) << error;
    const IndexedImage image = ReadPalettePng(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.pixels, pixels);
    const std::vector<std::uint8_t> firstSix = {0, 0,   0,   0,   0, 170, 0,   170, 0,
                                                0, 170, 170, 170, 0, 0,   170, 0,   170};
    ASSERT_EQ(image.paletteRgb.size(), 48u);
    EXPECT_EQ(std::vector<std::uint8_t>(image.paletteRgb.begin(), image.paletteRgb.begin() + 18),
              firstSix);
    EXPECT_EQ(image.paletteRgb[6 * 3 + 1], 85) << "index 6 is brown, not dark yellow";
}

TEST(PalettePng, UnwritablePathFailsWithTheReason) {
    std::vector<std::uint8_t> pixels(4);
    Framebuffer screen{2, 2, 2, pixels.data()};
    std::string error;
    EXPECT_FALSE(WritePalettePng("/nonexistent-dir/x.png", screen, error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

}  // namespace
