// Unit tests of the GLOBE_* settings: defaults, good values, and a clear message for each bad one.
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Checks how ReadSettings turns environment variables into a settings object, without touching the
// real environment. Read wraps a map in the lookup callback that ReadSettings asks for each name,
// and hands back the optional result together with the error text. The tests cover an empty map, a
// map of good values, and a table of bad ones where no settings may come back and the error must
// contain the expected text.
std::optional<GraphicsSettings> Read(const std::map<std::string, std::string>& env,
                                     std::string& error) {
    return ReadSettings(
        [&](const char* name) -> const char* {
            auto it = env.find(name);
            // A missing name must come back as a null pointer, which is how an unset variable
            // differs from one set to an empty string. The pointer for a found name points into
            // the caller's map, which outlives the call.
            return it == env.end() ? nullptr : it->second.c_str();
        },
        error);
}

TEST(Settings, DefaultsWithNothingSet) {
    std::string error;
    auto s = Read({}, error);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->video, "");
    EXPECT_EQ(s->width, 640);
    EXPECT_EQ(s->height, 480);
    EXPECT_TRUE(s->keys.empty());
    EXPECT_TRUE(s->snapshotDir.empty());
    EXPECT_FALSE(s->fullscreen);
    EXPECT_EQ(s->pace, PaceChoice::Display);
}

TEST(Settings, GoodValues) {
    std::string error;
    auto s = Read({{"GLOBE_VIDEO", "headless"},
                   {"GLOBE_SIZE", "320x200"},
                   {"GLOBE_KEYS", "3:esc"},
                   {"GLOBE_SNAPSHOT_DIR", "/tmp/x"},
                   {"GLOBE_SNAPSHOT_FRAMES", "0-9,90,65535"},
                   {"GLOBE_FULLSCREEN", "1"},
                   {"GLOBE_PACE", "free"}},
                  error);
    ASSERT_TRUE(s.has_value()) << error;
    EXPECT_EQ(s->video, "headless");
    EXPECT_EQ(s->width, 320);
    EXPECT_EQ(s->height, 200);
    ASSERT_EQ(s->keys.size(), 1u);
    EXPECT_EQ(s->keys[0].frame, 3u);
    EXPECT_TRUE(s->fullscreen);
    EXPECT_EQ(s->pace, PaceChoice::Free);
    // The list 0-9,90,65535 mixes a range with single frames, and both ends of the range count: 9
    // is listed and 10 is not.
    for (std::uint64_t f : {0, 5, 9, 90, 65535})
        EXPECT_TRUE(FrameListed(s->snapshotFrames, f)) << f;
    for (std::uint64_t f : {10, 89, 91, 65536})
        EXPECT_FALSE(FrameListed(s->snapshotFrames, f)) << f;
    EXPECT_EQ(Read({{"GLOBE_SIZE", "4096x1"}}, error)->width, 4096);
}

TEST(Settings, BadValuesNameTheVariable) {
    const std::pair<std::map<std::string, std::string>, const char*> cases[] = {
        {{{"GLOBE_VIDEO", "vga"}}, "GLOBE_VIDEO=vga"},
        {{{"GLOBE_SIZE", "640"}}, "GLOBE_SIZE=640 "},
        {{{"GLOBE_SIZE", "0x480"}}, "GLOBE_SIZE=0x480"},
        {{{"GLOBE_SIZE", "640x-1"}}, "GLOBE_SIZE=640x-1"},
        {{{"GLOBE_SIZE", "4097x4096"}}, "GLOBE_SIZE=4097x4096"},
        {{{"GLOBE_SIZE", "99999999999999x2"}}, "GLOBE_SIZE=99999999999999x2"},
        {{{"GLOBE_SIZE", "640x480x2"}}, "GLOBE_SIZE=640x480x2"},
        {{{"GLOBE_KEYS", "1:nope"}}, "GLOBE_KEYS: unknown key 'nope'"},
        {{{"GLOBE_SNAPSHOT_FRAMES", "1"}}, "needs GLOBE_SNAPSHOT_DIR"},
        {{{"GLOBE_SNAPSHOT_DIR", "d"}, {"GLOBE_SNAPSHOT_FRAMES", "5-2"}},
         "GLOBE_SNAPSHOT_FRAMES: '5-2'"},
        {{{"GLOBE_SNAPSHOT_DIR", "d"}, {"GLOBE_SNAPSHOT_FRAMES", "1,,2"}},
         "GLOBE_SNAPSHOT_FRAMES: ''"},
        {{{"GLOBE_SNAPSHOT_DIR", "d"}, {"GLOBE_SNAPSHOT_FRAMES", "a"}},
         "GLOBE_SNAPSHOT_FRAMES: 'a'"},
        {{{"GLOBE_FULLSCREEN", "yes"}}, "GLOBE_FULLSCREEN=yes"},
        {{{"GLOBE_PACE", "fast"}}, "GLOBE_PACE=fast"},
    };
    for (const auto& [env, message] : cases) {
        std::string error;
        EXPECT_FALSE(Read(env, error).has_value()) << message;
        // Only a part of the message is compared, so the wording around it may change; the
        // trailing space in the GLOBE_SIZE=640 case pins the end of the value.
        EXPECT_NE(error.find(message), std::string::npos) << "got: " << error;
    }
}

}  // namespace
