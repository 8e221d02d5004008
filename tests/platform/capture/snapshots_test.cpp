// Unit tests of the snapshot sink: the listed frames and the last one written once complete,
// and a folder that cannot be written refused at start.
#include "platform/capture/snapshots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/graphics.h"
#include "platform/core/graphics_test_access.h"
#include "support/fixtures.h"
#include "support/png_read.h"

namespace {

class Snapshots : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("globe-snapshots-test-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        ResetGraphicsForTest();
        std::filesystem::remove_all(dir);
    }
    // The sink's own settings as the settings reader gives them.
    static bool Snapshot(RunSettings& settings, const std::string& dir, const std::string& frames) {
        const SettingRows rows = SnapshotSettings();
        const std::vector<const Setting*> table(rows.begin(), rows.end());
        SettingError error;
        auto read = ReadSettings(
            [&](const char* name) -> const char* {
                const std::string_view n(name);
                return n == "GLOBE_SNAPSHOT_DIR"      ? dir.c_str()
                       : n == "GLOBE_SNAPSHOT_FRAMES" ? frames.c_str()
                                                      : nullptr;
            },
            table, {}, error);
        if (!read) return false;
        settings.rooms = read->rooms;
        return true;
    }
    std::filesystem::path dir;
};

TEST_F(Snapshots, ListedFramesAndTheLastOneAreWrittenWhenComplete) {
    RunSettings settings;
    settings.customSize = true;
    settings.width = 16;
    settings.height = 8;
    ASSERT_TRUE(Snapshot(settings, dir.string(), "1,3-4"));
    OpenHeadless(settings);
    for (int frame = 0; frame < 7; ++frame) {
        ClearDevice();
        PutPixel(static_cast<std::int16_t>(frame), 0, 4);
    }
    // Frame 6 is still being drawn: only 1, 3 and 4 are complete and listed.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000003.png",
                                               "frame-000004.png"}));
    CloseGraph();  // the last frame drawn is written too
    const IndexedImage last = ReadPalettePng((dir / "frame-000006.png").string());
    ASSERT_TRUE(last.ok) << last.error;
    EXPECT_EQ(last.At(6, 0), 4);
    EXPECT_EQ(last.At(5, 0), 0) << "each frame starts cleared";
    const IndexedImage three = ReadPalettePng((dir / "frame-000003.png").string());
    ASSERT_TRUE(three.ok);
    EXPECT_EQ(three.At(3, 0), 4);
}

TEST_F(Snapshots, UnwritableFolderIsAnErrorAtStart) {
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "plain-file";
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fclose(f);
    RunSettings settings;
    ASSERT_TRUE(Snapshot(settings, (file / "sub").string(), ""));
    EXPECT_EXIT(StartGraphicsWith(settings), ::testing::ExitedWithCode(2),
                "GLOBE_SNAPSHOT_DIR=.*plain-file/sub");
}

}  // namespace
