// Unit tests of the page's query read as settings: decoding, the page's own words passed over,
// and each thing the environment could never hold refused by name.
#include "platform/core/query.h"

#include <gtest/gtest.h>

#include "platform/core/settings.h"

namespace {

std::vector<const Setting*> Table() {
    const SettingRows core = CoreSettings();
    return {core.begin(), core.end()};
}

TEST(Query, SettingsAreDecodedAsAFormsAndThePagesOwnWordsPassedOver) {
    const QuerySettings q = ReadQuery(
        "embed&origin=https%3A%2F%2Fa.example&GLOBE_KEYS=30%3Aesc+&GLOBE_CARD=ega&x=%zz", Table());
    EXPECT_EQ(q.error, "");
    EXPECT_TRUE(q.unknown.empty());
    EXPECT_EQ(q.values, (decltype(q.values){{"GLOBE_CARD", "ega"}, {"GLOBE_KEYS", "30:esc "}}));
    // Bytes that are no UTF-8 are the value's, as an environment's would be.
    EXPECT_EQ(ReadQuery("GLOBE_KEYS=%E0%A4", Table()).values.at("GLOBE_KEYS"), "\xE0\xA4");
}

TEST(Query, WhatNoEnvironmentHoldsIsRefusedByName) {
    const std::pair<const char*, const char*> cases[] = {
        {"GLOBE_CARD=ega&GLOBE_CARD=none", "GLOBE_CARD is given more than once; give it once"},
        {"GLOBE_KEYS=%E0%A4%A",
         "GLOBE_KEYS=%E0%A4%A has a bad escape: %A is not % and two hexadecimal digits"},
        {"GLOBE_KEYS%A=1:esc",
         "GLOBE_KEYS%A=1:esc has a bad escape: %A is not % and two hexadecimal digits"},
        {"GLOBE_KEYS=1:esc%00%1B[2J",
         "GLOBE_KEYS=1:esc\\x00\\x1B[2J holds a NUL (%00), which no setting takes"},
    };
    for (const auto& [query, line] : cases)
        EXPECT_EQ(ReadQuery(query, Table()).error, line) << query;
}

TEST(Query, ANameThatIsNoSettingIsNamedWithTheNearestInAnyCase) {
    const QuerySettings q =
        ReadQuery("GLOBE_CARDS=ega&globe_card=none&Globe_Fps=30&GLOBE_%1B=1", Table());
    EXPECT_EQ(q.error, "");
    EXPECT_EQ(q.unknown, (std::vector<std::string>{
                             "GLOBE_CARDS is not a setting; did you mean GLOBE_CARD?",
                             "globe_card is not a setting; did you mean GLOBE_CARD?",
                             "Globe_Fps is not a setting; did you mean GLOBE_PACE?",
                             "GLOBE_\\x1B is not a setting; did you mean GLOBE_PACE?",
                         }));
    EXPECT_TRUE(q.values.empty());
}

}  // namespace
