// Unit tests of the code page 437 conversions the text screen and key input rely on.
#include "platform/core/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, ToUtf8) {
    EXPECT_EQ(Cp437ToUtf8("program kil\x82p\r\n"), "program kil\xC3\xA9p\r\n");
    EXPECT_EQ(Cp437ToUtf8("\x81\xE1\xB0\xFF"), "\u00FC\u00DF\u2591\u00A0");
    EXPECT_EQ(Cp437ToUtf8(""), "");
}

TEST(Cp437, FromOneUtf8Character) {
    EXPECT_EQ(Utf8CharToCp437("A"), 'A');
    EXPECT_EQ(Utf8CharToCp437("\xC3\xA9"), 0x82);
    EXPECT_EQ(Utf8CharToCp437("\u2591"), 0xB0);
    EXPECT_EQ(Utf8CharToCp437("\u20AC"), std::nullopt) << "the euro sign has no code";
    EXPECT_EQ(Utf8CharToCp437("\xC3"), std::nullopt) << "cut-off sequence";
    EXPECT_EQ(Utf8CharToCp437("ab"), std::nullopt);
}

TEST(Cp437, EveryByteRoundTripsAndTheTableIsOneToOne) {
    for (int b = 0; b < 256; ++b) {
        const std::string utf8 = Cp437ToUtf8(std::string(1, static_cast<char>(b)));
        EXPECT_EQ(Utf8CharToCp437(utf8), b) << b;
    }
}

TEST(Cp437, TextDropsWhatCodePage437Lacks) {
    EXPECT_EQ(Utf8ToCp437("k\xC3\xA9s \u20AC5 \xE2\x96\x91"), "k\x82s 5 \xB0");
    EXPECT_EQ(Utf8ToCp437("\xC0\xAF\xED\xA0\x80ok\xC3"), "ok") << "overlong, surrogate, cut off";
}

}  // namespace
