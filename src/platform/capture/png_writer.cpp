// libpng-based writer for palette PNGs; see png_writer.h.
// The only code that links libpng.
#include "platform/capture/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct WriteContext {
    std::string message;
};

void OnError(png_structp png, png_const_charp msg) {
    auto* ctx = static_cast<WriteContext*>(png_get_error_ptr(png));
    ctx->message = msg;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp back to here; nothing local changes after setjmp.
bool Encode(png_structp png, png_infop info, std::FILE* file, const Framebuffer& screen) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(screen.width),
                 static_cast<png_uint_32>(screen.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = {kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b};
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < screen.height; ++y)
        png_write_row(png, screen.pixels + static_cast<std::size_t>(y) * screen.pitch);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool WritePalettePng(const std::string& path, const Framebuffer& screen, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    WriteContext ctx;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr && Encode(png, info, file, screen);
    if (png == nullptr || info == nullptr) ctx.message = "out of memory";
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (ok) ctx.message = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        ctx.message = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        error = "cannot write " + path + ": " + ctx.message;
        std::remove(path.c_str());
    }
    return ok;
}
