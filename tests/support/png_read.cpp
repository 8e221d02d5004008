// libpng reader for palette PNGs; see png_read.h.
#include "support/png_read.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace {

// Decodes palette PNGs through libpng into one index byte per pixel plus the palette. Both entry
// points create the libpng structures, attach a source (a file, or a Memory cursor read by
// ReadFromMemory) and leave the decoding to Read(). Failures come back as an image whose ok is
// false and whose error says why, so callers test ok before using the pixels.
struct Memory {
    std::string_view bytes;
    std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* memory = static_cast<Memory*>(png_get_io_ptr(png));
    // Compared by subtraction, as `at` never passes the size: with 10 bytes and `at` 8, a request
    // for 4 fails. png_error does not return; it jumps to the setjmp in Read().
    if (memory->bytes.size() - memory->at < length) png_error(png, "truncated");
    std::memcpy(data, memory->bytes.data() + memory->at, length);
    memory->at += length;
}

// Reads through whatever input `png` was given; `eightBitOnly` refuses packed pixels.
IndexedImage Read(png_structp png, png_infop info, const std::string& name, bool eightBitOnly) {
    IndexedImage image;
    // Errors raised by the libpng calls below land here, so Read() returns normally and its
    // callers still free their structures.
    if (setjmp(png_jmpbuf(png))) {
        image = IndexedImage{};
        image.error = "libpng failed on " + name;
        return image;
    }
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
    // The header fields and palette are already filled in on refusal, but pixels stays empty.
    if (image.colorType != PNG_COLOR_TYPE_PALETTE || (eightBitOnly && image.bitDepth != 8)) {
        image.error = name + " is not an 8-bit palette PNG";
        return image;
    }
    // At 4 bits a byte 0x3A becomes the two indices 3 and 10. It must be set before
    // png_read_update_info, and it makes each row exactly `width` bytes.
    png_set_packing(png);  // packed indices arrive one a byte
    png_read_update_info(png, info);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width, nullptr);
    // Reads the chunks after the pixels too, so a file damaged or cut off there fails before ok is
    // set.
    png_read_end(png, nullptr);
    image.ok = true;
    return image;
}

}  // namespace

IndexedImage ReadPalettePng(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        IndexedImage image;
        image.error = "cannot open " + path;
        return image;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    IndexedImage image = Read(png, info, path, true);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}

IndexedImage ReadPalettePngBytes(std::string_view bytes) {
    // Holds a view, not a copy; the caller's bytes have to stay alive until Read() returns.
    Memory memory{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &memory, ReadFromMemory);
    IndexedImage image = Read(png, info, "the PNG bytes", false);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}
