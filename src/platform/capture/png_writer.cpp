// libpng-based writer for palette PNGs; see png_writer.h.
// The only code that links libpng.
#include "platform/capture/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/printable.h"
#include "platform/core/whole_file.h"

namespace {

struct WriteContext {
    std::FILE* file = nullptr;      // the file written, or
    std::string* memory = nullptr;  // the string appended to
    std::string message;
    int savedErrno = 0;  // of the first failed write, so the message gives the system's reason
};

void OnError(png_structp png, png_const_charp msg) {
    auto* ctx = static_cast<WriteContext*>(png_get_error_ptr(png));
    ctx->message = ctx->savedErrno != 0 ? std::strerror(ctx->savedErrno) : msg;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void WriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* ctx = static_cast<WriteContext*>(png_get_io_ptr(png));
    if (ctx->memory != nullptr) {
        ctx->memory->append(reinterpret_cast<const char*>(data), length);
        return;
    }
    if (std::fwrite(data, 1, length, ctx->file) != length) {
        ctx->savedErrno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void FlushData(png_structp png) {
    auto* ctx = static_cast<WriteContext*>(png_get_io_ptr(png));
    if (ctx->file != nullptr && std::fflush(ctx->file) != 0) {
        ctx->savedErrno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

// Small: 8 bits a pixel, libpng's own choice of filters and compression. Fast: 4 bits a pixel,
// no filters and zlib's run-length strategy (the picture is long runs of black, which it finds
// quicker than the general search and nearly as small), for images sent every frame.
enum class Packing { Small, Fast };

bool Encode(png_structp png, png_infop info, WriteContext& ctx, const Framebuffer& screen,
            Packing packing) {
    // libpng reports errors by longjmp back to here; nothing local changes after setjmp.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &ctx, WriteData, FlushData);
    const bool fast = packing == Packing::Fast;
    png_set_IHDR(png, info, static_cast<png_uint_32>(screen.width),
                 static_cast<png_uint_32>(screen.height), fast ? 4 : 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (fast) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    if (fast) {
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
    }
    png_color palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = {kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b};
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    if (fast) png_set_packing(png);  // rows hold one index a byte; libpng packs two a byte
    for (int y = 0; y < screen.height; ++y)
        png_write_row(png, screen.pixels + static_cast<std::size_t>(y) * screen.pitch);
    png_write_end(png, info);
    return true;
}

// The PNG's bytes in `out`.
bool EncodeInMemory(const Framebuffer& image, Packing packing, std::string& out) {
    out.clear();
    WriteContext ctx;
    ctx.memory = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = png != nullptr && info != nullptr && Encode(png, info, ctx, image, packing);
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace

bool WritePalettePng(const std::string& path, const Framebuffer& screen, std::string& error) {
    // The whole image goes in under its name at once, replacing whatever is there (a link
    // included) rather than writing through it.
    WholeFile out;
    if (!out.Open(path, error)) {
        error = "cannot create " + Printable(path) + ": " + error;
        return false;
    }
    WriteContext ctx;
    ctx.file = out.File();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok =
        png != nullptr && info != nullptr && Encode(png, info, ctx, screen, Packing::Small);
    if (png == nullptr || info == nullptr) ctx.message = "out of memory";
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        out.Abandon();
        error = "cannot write " + Printable(path) + ": " + ctx.message;
        return false;
    }
    return out.Commit(error);
}

bool EncodePalettePng(const Framebuffer& image, std::string& out) {
    return EncodeInMemory(image, Packing::Fast, out);
}
