// Unit tests of the GIF recording, read back with giflib: every frame exact whatever is in it
// (colours past the file's table, transparency where it is the smaller way, no change at all),
// and the file byte for byte the same on one encoder thread as on several.
#include "platform/capture/recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/capture/gif_frames.h"
#include "support/gif_read.h"
#include "support/reference_frame.h"

namespace {

namespace fs = std::filesystem;

using Frame = std::vector<std::uint8_t>;

std::string TempPath(const std::string& name, const char* ending = ".gif") {
    return (fs::temp_directory_path() /
            ("globe-record-" + std::to_string(getpid()) + "-" + name + ending))
        .string();
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Records `frames` (width x height) on `threads` encoders; the file's path.
std::string Record(const std::vector<Frame>& frames, int width, int height, unsigned threads,
                   const std::string& name, const char* ending = ".gif") {
    const std::string path = TempPath(name, ending);
    Recorder recorder;
    std::string error;
    EXPECT_TRUE(recorder.Open(path, error)) << error;
    recorder.Start(width, height, threads);
    for (const Frame& f : frames) {
        Frame copy = f;
        EXPECT_TRUE(recorder.Add(Framebuffer{width, height, width, copy.data()}));
    }
    EXPECT_TRUE(recorder.Finish(error)) << error;
    return path;
}

// Frames a demo's turn would not give: a noisy picture with two far corners changed (the
// changed rectangle is the whole screen), colours 8 to 15 (past the file's table of 8), a frame
// that changes nothing, one where the changed pixels take every colour, and back to black.
std::vector<Frame> Awkward(int width, int height) {
    std::mt19937 random(7);
    Frame noise(static_cast<std::size_t>(width) * height);
    for (auto& p : noise) p = static_cast<std::uint8_t>(random() % 6);
    Frame corners = noise;
    corners.front() = 5;
    corners[static_cast<std::size_t>(width) * height - 1] = 4;
    Frame bright = corners;
    for (int i = 0; i < 40; ++i)
        bright[static_cast<std::size_t>(i) * 3] = static_cast<std::uint8_t>(8 + i % 8);
    Frame every = bright;
    for (int i = 0; i < 16; ++i)
        every[static_cast<std::size_t>(i) * 5] = static_cast<std::uint8_t>(15 - i);
    return {noise, corners, bright, bright, every, Frame(noise.size(), 0)};
}

TEST(GifRecording, EveryFrameReadsBackExactly) {
    const struct {
        const char* name;
        std::vector<Frame> frames;
        int width, height;
    } cases[] = {
        {"the demo's frames",
         {ReferenceFrame(0, 640, 480), ReferenceFrame(1, 640, 480), ReferenceFrame(2, 640, 480),
          ReferenceFrame(359, 640, 480)},
         640,
         480},
        // Half a turn on, many dots land where others were.
        {"frames with dots in place",
         {ReferenceFrame(179, 640, 480), ReferenceFrame(180, 640, 480),
          ReferenceFrame(181, 640, 480), ReferenceFrame(182, 640, 480)},
         640,
         480},
        {"awkward frames", Awkward(64, 48), 64, 48},
        {"one pixel", {Frame{3}, Frame{3}, Frame{12}}, 1, 1},
    };
    for (const auto& c : cases) {
        const std::string path = Record(c.frames, c.width, c.height, 3, "exact");
        const Animation a = ReadAnimation(path);
        ASSERT_TRUE(a.ok) << c.name << ": " << a.error;
        EXPECT_TRUE(a.loopsForever) << c.name;
        ASSERT_EQ(a.frames.size(), c.frames.size()) << c.name << ": no frame is dropped";
        for (std::size_t k = 0; k < c.frames.size(); ++k) {
            EXPECT_EQ(a.frames[k], c.frames[k]) << c.name << " frame " << k;
            EXPECT_EQ(a.delays[k], kGifFrameDelay) << c.name << " frame " << k;
        }
        fs::remove(path);
    }
}

// Frames are encoded on several threads at once and written in order, or (no threads, as in a
// web page) each as it is added: the same file.
TEST(GifRecording, TheFileIsTheSameOnOneThreadAsOnMany) {
    std::vector<Frame> frames;
    for (std::uint64_t k = 0; k < 40; ++k) frames.push_back(ReferenceFrame(k, 320, 200));
    for (const Frame& f : Awkward(320, 200)) frames.push_back(f);
    for (const char* ending : {".gif", ".png"}) {
        const std::string one = Record(frames, 320, 200, 1, "one", ending);
        for (unsigned threads : {0u, 2u, 5u, 16u}) {
            const std::string many = Record(frames, 320, 200, threads, "many", ending);
            EXPECT_EQ(Bytes(many), Bytes(one)) << ending << " on " << threads << " threads";
            fs::remove(many);
        }
        fs::remove(one);
    }
}

// The name's ending picks the format; any other ending is refused before anything is made.
TEST(Recording, TheEndingPicksTheFormat) {
    const std::pair<const char*, bool> cases[] = {
        {"a.gif", true},  {"a.GIF", true}, {"a.png", true},     {"dir.x/a.apng", true},
        {"a.bmp", false}, {"a", false},    {"dir.gif/a", false}};
    for (const auto& [name, ok] : cases) EXPECT_EQ(RecordingCodecFor(name) != nullptr, ok) << name;
    Recorder recorder;
    std::string error;
    const std::string path = TempPath("refused", ".bmp");
    EXPECT_FALSE(recorder.Open(path, error));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_NE(error.find("a recording is a .gif, .png or .apng file"), std::string::npos) << error;
}

}  // namespace
