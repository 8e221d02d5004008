// Makes the program's icons from one of its own frames, at build time: the globe cut square out
// of a 640x480 snapshot, its dots on a transparent ground, at each hicolor size and the web
// manifest's 192 and 512.
// Usage: globe-icons FRAME.png OUTDIR NAME  (writes OUTDIR/NxN/apps/NAME.png; NAME the app id)
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/framebuffer.h"

namespace {

// Shrinks one palette-indexed frame into a set of square RGBA icons. The main function loads the
// frame through ReadIndexed, averages a box of frame pixels for each icon pixel, and passes each
// finished buffer to WriteRgba. The first icon that cannot be written ends the run with status 1,
// leaving the smaller sizes already on disk. Both PNG helpers turn libpng errors into a false
// return after closing their file.
bool ReadIndexed(const char* path, int& w, int& h, std::vector<std::uint8_t>& pixels) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports an error by jumping back here with a nonzero
    // value, so this must be set before the reading calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    w = static_cast<int>(png_get_image_width(png, info));
    h = static_cast<int>(png_get_image_height(png, info));
    pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        png_read_row(png, pixels.data() + static_cast<std::size_t>(y) * w, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

// Expects size * size * 4 bytes in `rgba`: rows from the top, four bytes per pixel in the order
// red, green, blue, alpha.
bool WriteRgba(const std::string& path, int size, const std::vector<std::uint8_t>& rgba) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
        png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * size * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show up only here; that counts as a failed
    // write too.
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> frame;
    // The order matters: argv[1] is read only once the count is right, and w and h are checked
    // only after a successful read.
    if (argc != 4 || !ReadIndexed(argv[1], w, h, frame) || w != 640 || h != 480) {
        std::fprintf(stderr, "usage: globe-icons FRAME.png OUTDIR NAME (a 640x480 snapshot)\n");
        return 2;
    }
    // The globe spans 401 pixels about the centre (319, 239).
    constexpr int kSide = 402, kLeft = 319 - 201, kTop = 239 - 201;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 192, 256, 512}) {
        // Zero filled, so any pixel skipped below stays fully transparent.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The box of frame pixels this icon pixel covers: the lit ones' average colour,
                // opaque in proportion to how many are lit (boosted, so small sizes still show).
                const int x0 = kLeft + x * kSide / size, x1 = kLeft + (x + 1) * kSide / size;
                // Multiplying before dividing makes neighbouring boxes meet without gaps or
                // overlap, though their sizes vary: at size 16, column 0 covers 25 frame pixels
                // (118 to 142) and column 7 covers 26.
                const int y0 = kTop + y * kSide / size, y1 = kTop + (y + 1) * kSide / size;
                int lit = 0, r = 0, g = 0, b = 0, area = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        ++area;
                        const std::uint8_t v = frame[static_cast<std::size_t>(sy) * w + sx];
                        if (v == 0) continue;
                        ++lit;
                        // Only lit pixels are summed and later divided by `lit`, so the unlit
                        // ground does not darken the colour.
                        r += kDefaultPalette[v & 15].r;
                        g += kDefaultPalette[v & 15].g;
                        b += kDefaultPalette[v & 15].b;
                    }
                // This also catches empty boxes, which occur at size 512 because 402 / 512 rounds
                // down to 0. Neither division below can then be by zero.
                if (lit == 0) continue;
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
                p[0] = static_cast<std::uint8_t>(r / lit);
                p[1] = static_cast<std::uint8_t>(g / lit);
                p[2] = static_cast<std::uint8_t>(b / lit);
                // With 50 of 625 pixels lit, 255 * 50 * 4 / 625 is 81, plus 64 gives alpha 145. A
                // box a quarter lit already reaches the cap of 255.
                p[3] = static_cast<std::uint8_t>(std::min(255, 255 * lit * 4 / area + 64));
            }
        const std::string dir = std::string(argv[2]) + "/" + std::to_string(size) + "x" +
                                std::to_string(size) + "/apps";
        // Creates missing parent folders as well and accepts existing ones; fopen in WriteRgba
        // would fail without the folder.
        std::filesystem::create_directories(dir);
        const std::string file = dir + "/" + argv[3] + ".png";
        if (!WriteRgba(file, size, rgba)) {
            std::fprintf(stderr, "globe-icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
