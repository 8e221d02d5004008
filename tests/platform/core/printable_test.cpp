// Unit tests of how outside values are shown in messages: control characters escaped, text kept,
// long values cut with their length.
#include "platform/core/printable.h"

#include <gtest/gtest.h>

namespace {

TEST(Printable, EscapesWhatCouldSteerTheTerminalAndKeepsText) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"kil\xC3\xA9p \xE2\x96\x91", "kil\xC3\xA9p \xE2\x96\x91"},
        {"\x1b[31mred", "\\x1B[31mred"},
        {"a\nb\tc\rd\x7F", "a\\x0Ab\\x09c\\x0Dd\\x7F"},
        {"\xC2\x9B"
         "2J",
         "\\xC2\\x9B2J"},            // C1 control CSI
        {"\xFF\xC3", "\\xFF\\xC3"},  // broken UTF-8
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const auto& [value, shown] : cases) EXPECT_EQ(Printable(value), shown) << shown;
}

TEST(Printable, LongValuesAreCutAndSayHowLongTheyWere) {
    const std::string big(4 * 1024 * 1024, 'a');
    EXPECT_EQ(Printable(big, 8), "aaaaaaaa... (4194304 bytes)");
    EXPECT_LT(Printable(big).size(), 120u);
    EXPECT_EQ(Printable(std::string(80, 'b')), std::string(80, 'b')) << "up to the limit, whole";
}

}  // namespace
