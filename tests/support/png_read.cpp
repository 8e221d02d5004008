// libpng reader for 8-bit palette PNGs; see png_read.h. Used by tests only.
#include "support/png_read.h"

#include <png.h>

#include <cstdio>

IndexedImage ReadPalettePng(const std::string& path) {
    IndexedImage image;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        image.error = "cannot open " + path;
        return image;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        image.ok = false;
        image.error = "libpng failed on " + path;
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return image;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.bitDepth = png_get_bit_depth(png, info);
    image.colorType = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) != 0) {
        for (int i = 0; i < entries; ++i) {
            image.paletteRgb.push_back(palette[i].red);
            image.paletteRgb.push_back(palette[i].green);
            image.paletteRgb.push_back(palette[i].blue);
        }
    }
    if (image.colorType != PNG_COLOR_TYPE_PALETTE || image.bitDepth != 8) {
        image.error = path + " is not an 8-bit palette PNG";
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return image;
    }
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    image.ok = true;
    return image;
}
