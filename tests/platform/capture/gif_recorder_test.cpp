// Unit tests of the GIF recording, read back with giflib: every frame exact whatever is in it
// (colours past the file's table, transparency where it is the smaller way, no change at all),
// and the file byte for byte the same on one encoder thread as on several.
#include "platform/capture/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "support/gif_read.h"
#include "support/reference_frame.h"

namespace {

namespace fs = std::filesystem;

using Frame = std::vector<std::uint8_t>;

std::string TempPath(const std::string& name) {
    return (fs::temp_directory_path() /
            ("globe-gif-" + std::to_string(getpid()) + "-" + name + ".gif"))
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
                   const std::string& name) {
    const std::string path = TempPath(name);
    GifRecorder recorder;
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

// Frames a demo's turn would not give: a noisy picture with two far corners changed (only the
// transparent way is small), colours 8 to 15 (past the file's table of 8), a frame that
// changes nothing, one where the changed pixels take every colour (no value is left to stand
// for transparent), and back to black.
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
        // Half a turn on, many dots land where others were: unchanged pixels are coded either
        // way there.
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

// Two far corners changed in a noisy picture: stored whole, the rectangle is the whole noise;
// with the unchanged pixels transparent, it is nearly one value.
TEST(GifRecording, TransparencyWhereItIsSmaller) {
    const std::vector<Frame> frames = Awkward(64, 48);
    std::vector<std::uint8_t> whole, smaller;
    std::string error;
    ASSERT_TRUE(GifFrame(nullptr, frames[1].data(), 64, 48, whole, error)) << error;
    ASSERT_TRUE(GifFrame(frames[0].data(), frames[1].data(), 64, 48, smaller, error)) << error;
    EXPECT_LT(smaller.size() * 4, whole.size()) << smaller.size() << " against " << whole.size();
}

// Frames are encoded on several threads at once and written in order, or (no threads, as in a
// web page) each as it is added: the same file.
TEST(GifRecording, TheFileIsTheSameOnOneThreadAsOnMany) {
    std::vector<Frame> frames;
    for (std::uint64_t k = 0; k < 40; ++k) frames.push_back(ReferenceFrame(k, 320, 200));
    for (const Frame& f : Awkward(320, 200)) frames.push_back(f);
    const std::string one = Record(frames, 320, 200, 1, "one");
    for (unsigned threads : {0u, 2u, 5u, 16u}) {
        const std::string many = Record(frames, 320, 200, threads, "many");
        EXPECT_EQ(Bytes(many), Bytes(one)) << threads << " threads";
        fs::remove(many);
    }
    fs::remove(one);
}

// ---- the LZW coder with a choice of values ----

// A one-image GIF in memory, width x height, colour table of 2^bits entries.
struct MemoryGif {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
};
int ToMemory(GifFileType* gif, const GifByteType* data, int n) {
    auto* m = static_cast<MemoryGif*>(gif->UserData);
    m->bytes.insert(m->bytes.end(), data, data + n);
    return n;
}
int FromMemory(GifFileType* gif, GifByteType* data, int n) {
    auto* m = static_cast<MemoryGif*>(gif->UserData);
    n = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(n), m->bytes.size() - m->at));
    std::memcpy(data, m->bytes.data() + m->at, static_cast<std::size_t>(n));
    m->at += static_cast<std::size_t>(n);
    return n;
}

// giflib's own coding of `pixels` as one image: the data sub-blocks, as GifLzw gives them.
std::vector<std::uint8_t> GiflibBlocks(const Frame& pixels, int width, int bits) {
    MemoryGif m;
    int error = 0;
    GifFileType* gif = EGifOpen(&m, ToMemory, &error);
    GifColorType colours[16] = {};
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours);
    const int height = static_cast<int>(pixels.size()) / width;
    EGifPutScreenDesc(gif, width, height, bits, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    const std::size_t start = m.bytes.size();  // after the code size
    Frame copy = pixels;
    for (int y = 0; y < height; ++y) EGifPutLine(gif, copy.data() + y * width, width);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return {m.bytes.begin() + static_cast<long>(start), m.bytes.end() - 2};  // not 0 and trailer
}

// The pixels that GifLzw's blocks decode to, through giflib.
Frame Decode(const std::vector<std::uint8_t>& blocks, int width, int height, int bits) {
    MemoryGif m;
    const std::uint8_t header[] = {'G',
                                   'I',
                                   'F',
                                   '8',
                                   '9',
                                   'a',
                                   static_cast<std::uint8_t>(width),
                                   static_cast<std::uint8_t>(width >> 8),
                                   static_cast<std::uint8_t>(height),
                                   static_cast<std::uint8_t>(height >> 8),
                                   static_cast<std::uint8_t>(0x80 | (bits - 1)),
                                   0,
                                   0};
    m.bytes.assign(header, header + sizeof header);
    m.bytes.resize(m.bytes.size() + 3 * (std::size_t{1} << bits), 0);
    const std::uint8_t image[] = {0x2C,
                                  0,
                                  0,
                                  0,
                                  0,
                                  static_cast<std::uint8_t>(width),
                                  static_cast<std::uint8_t>(width >> 8),
                                  static_cast<std::uint8_t>(height),
                                  static_cast<std::uint8_t>(height >> 8),
                                  0,
                                  static_cast<std::uint8_t>(bits)};
    m.bytes.insert(m.bytes.end(), image, image + sizeof image);
    m.bytes.insert(m.bytes.end(), blocks.begin(), blocks.end());
    m.bytes.push_back(0);
    m.bytes.push_back(0x3B);
    int error = 0;
    GifFileType* gif = DGifOpen(&m, FromMemory, &error);
    Frame out;
    if (gif != nullptr && DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1)
        out.assign(gif->SavedImages[0].RasterBits, gif->SavedImages[0].RasterBits + width * height);
    DGifCloseFile(gif, &error);
    return out;
}

// Pictures for the coder: runs of black with dots, noise that fills the code table (clears), one
// pixel, each in 3 and 4 bits.
std::vector<std::pair<Frame, int>> LzwPictures() {
    std::mt19937 random(3);
    Frame dots(300 * 200, 0), noise(300 * 200);
    for (int i = 0; i < 900; ++i)
        dots[random() % dots.size()] = static_cast<std::uint8_t>(1 + random() % 7);
    for (auto& p : noise) p = static_cast<std::uint8_t>(random() % 16);
    return {{dots, 300}, {noise, 300}, {Frame{5}, 1}};
}

TEST(GifLzw, WithoutChoicesTheBytesAreGiflibs) {
    for (const auto& [pixels, width] : LzwPictures())
        for (int bits : {3, 4}) {
            Frame values = pixels;
            for (auto& v : values) v &= static_cast<std::uint8_t>((1 << bits) - 1);
            const Frame none(values.size(), kNoChoice);
            std::vector<std::uint8_t> blocks;
            GifLzw(values.data(), none.data(), values.size(), bits, blocks);
            EXPECT_EQ(blocks, GiflibBlocks(values, width, bits)) << width << " wide, " << bits;
        }
}

TEST(GifLzw, EachPixelDecodesToOneOfItsValues) {
    std::mt19937 random(9);
    for (const auto& [pixels, width] : LzwPictures()) {
        Frame either(pixels.size(), kNoChoice);
        for (auto& e : either)
            if (random() % 3 == 0) e = 7;  // a third may be "transparent" instead
        std::vector<std::uint8_t> blocks;
        Frame values = pixels;
        for (auto& v : values) v &= 15;
        GifLzw(values.data(), either.data(), values.size(), 4, blocks);
        const int height = static_cast<int>(values.size()) / width;
        const Frame decoded = Decode(blocks, width, height, 4);
        ASSERT_EQ(decoded.size(), values.size()) << width << " wide";
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(decoded[i] == values[i] || decoded[i] == either[i])
                << "pixel " << i << " is " << int{decoded[i]};
    }
}

}  // namespace
