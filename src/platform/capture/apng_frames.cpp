// The frames' pixels are coded here rather than by libpng: palette indices in the layout's bits,
// no filter (the picture is sparse dots on black, which every filter makes busier), compressed
// by libdeflate's near-optimal parser.
#include "platform/capture/apng_frames.h"

#include <libdeflate.h>

#include "platform/core/pixels.h"

namespace {

// Packing: about 0.4 ms and 6-7 KB a frame of the demo's.
constexpr int kQuickLevel = 2;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// One chunk: length, type, data, and the CRC of type and data.
void Chunk(std::vector<std::uint8_t>& out, const char type[5], const std::uint8_t* data,
           std::size_t size) {
    Put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const std::uint32_t crc = libdeflate_crc32(0, out.data() + start, size + 4);
    Put32(out, static_cast<std::uint32_t>(crc));
}

void Chunk(std::vector<std::uint8_t>& out, const char type[5], const std::vector<std::uint8_t>& d) {
    Chunk(out, type, d.data(), d.size());
}

}  // namespace

bool ApngFileStart(int width, int height, const ApngLayout& layout, std::vector<std::uint8_t>& out,
                   std::string&) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(kSignature, kSignature + 8);
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    // The bits a pixel, palette, deflate, no filter, not interlaced.
    header.insert(header.end(), {static_cast<std::uint8_t>(layout.bits), 3, 0, 0, 0});
    Chunk(out, "IHDR", header);
    std::vector<std::uint8_t> palette;
    for (const Rgb& c : kDefaultPalette) palette.insert(palette.end(), {c.r, c.g, c.b});
    Chunk(out, "PLTE", palette);
    const std::vector<std::uint8_t> control = ApngFrameCount(0);
    out.insert(out.end(), control.begin(), control.end());
    return true;
}

std::vector<std::uint8_t> ApngFrameCount(std::uint32_t frames) {
    std::vector<std::uint8_t> data, chunk;
    Put32(data, frames);
    Put32(data, 0);  // plays: forever
    Chunk(chunk, "acTL", data);
    return chunk;
}

ApngCompressors::ApngCompressors() = default;
ApngCompressors::~ApngCompressors() = default;

void ApngCompressors::Free::operator()(libdeflate_compressor* c) const {
    libdeflate_free_compressor(c);
}

void ApngCompressors::Free::operator()(libdeflate_decompressor* d) const {
    libdeflate_free_decompressor(d);
}

bool ApngPacker::Pack(const std::uint8_t* previous, const std::uint8_t* frame, int width,
                      int height, const ApngLayout& layout, ApngPacked& out, std::string& error) {
    if (quick_.compressor == nullptr)
        quick_.compressor.reset(libdeflate_alloc_compressor(kQuickLevel));
    if (quick_.compressor == nullptr) {
        error = "out of memory for the PNG compressor";
        return false;
    }
    PixelRect part{0, 0, width - 1, height - 1};
    if (previous != nullptr) {
        part = ChangedRect(previous, frame, width, height, width);
        if (part.Empty()) part = {0, 0, 0, 0};
        if (layout.bits < 8) part.left = 0;
    }
    const int w = part.right - part.left + 1, h = part.bottom - part.top + 1;
    // Each scanline: filter type 0, then the pixels; at 4 bits two a byte, the left one in the
    // high half.
    const std::size_t rowBytes = 1 + (layout.bits == 8 ? static_cast<std::size_t>(w)
                                                       : (static_cast<std::size_t>(w) + 1) / 2);
    std::vector<std::uint8_t>& rows = quick_.rows;
    rows.assign(rowBytes * h, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src =
            frame + static_cast<std::size_t>(part.top + y) * width + part.left;
        std::uint8_t* row = rows.data() + rowBytes * y + 1;
        if (layout.bits == 8) {
            for (int x = 0; x < w; ++x) row[x] = src[x] & 0x0F;
        } else {
            for (int x = 0; x < w; ++x) row[x / 2] |= (src[x] & 0x0F) << (x % 2 == 0 ? 4 : 0);
        }
    }
    out.part = part;
    out.rowsSize = rows.size();
    out.rowsAdler = libdeflate_adler32(1, rows.data(), rows.size());
    out.rows.resize(libdeflate_deflate_compress_bound(quick_.compressor.get(), rows.size()));
    out.rows.resize(libdeflate_deflate_compress(quick_.compressor.get(), rows.data(), rows.size(),
                                                out.rows.data(), out.rows.size()));
    if (out.rows.empty()) {  // cannot happen with the bound's room
        error = "the PNG compressor failed";
        return false;
    }
    return true;
}

// The packed frame's scanlines compressed for size, after what compressed_ holds.
bool ApngEncoder::Compress(const ApngPacked& frame, int level, std::string& error) {
    if (dense_.compressor == nullptr || denseLevel_ != level) {
        dense_.compressor.reset(libdeflate_alloc_compressor(level));
        denseLevel_ = level;
    }
    if (dense_.decompressor == nullptr) dense_.decompressor.reset(libdeflate_alloc_decompressor());
    if (dense_.compressor == nullptr || dense_.decompressor == nullptr) {
        error = "out of memory for the PNG compressor";
        return false;
    }
    std::vector<std::uint8_t>& rows = dense_.rows;
    rows.resize(frame.rowsSize);
    if (libdeflate_deflate_decompress(dense_.decompressor.get(), frame.rows.data(),
                                      frame.rows.size(), rows.data(), rows.size(),
                                      nullptr) != LIBDEFLATE_SUCCESS) {
        error = "a packed frame did not unpack";
        return false;
    }
    const std::size_t start = compressed_.size();
    compressed_.resize(start +
                       libdeflate_zlib_compress_bound(dense_.compressor.get(), rows.size()));
    const std::size_t size =
        libdeflate_zlib_compress(dense_.compressor.get(), rows.data(), rows.size(),
                                 compressed_.data() + start, compressed_.size() - start);
    if (size == 0) {  // cannot happen with the bound's room, but never write a cut stream
        error = "the PNG compressor failed";
        return false;
    }
    compressed_.resize(start + size);
    return true;
}

// A zlib stream: its two-byte header, the deflate data, the Adler-32 of what it holds.
static void ZlibStream(std::vector<std::uint8_t>& out, const ApngPacked& frame) {
    out.insert(out.end(), {0x78, 0x01});
    out.insert(out.end(), frame.rows.begin(), frame.rows.end());
    Put32(out, frame.rowsAdler);
}

bool ApngEncoder::Frame(const ApngPacked& frame, std::uint64_t index, const ApngLayout& layout,
                        bool dense, std::vector<std::uint8_t>& out, std::string& error) {
    // Sequence numbers run through the frame controls and data chunks of all frames; the first
    // frame's data is the image's own (IDAT, unnumbered), every later frame has one data chunk
    // that starts with its number.
    const auto sequence = static_cast<std::uint32_t>(index == 0 ? 0 : 2 * index - 1);
    compressed_.clear();
    if (index != 0) Put32(compressed_, sequence + 1);
    if (!dense) {
        ZlibStream(compressed_, frame);
    } else if (!Compress(frame, layout.level, error)) {
        return false;
    }
    const PixelRect& part = frame.part;
    std::vector<std::uint8_t> control;
    Put32(control, sequence);
    Put32(control, static_cast<std::uint32_t>(part.right - part.left + 1));
    Put32(control, static_cast<std::uint32_t>(part.bottom - part.top + 1));
    Put32(control, static_cast<std::uint32_t>(part.left));
    Put32(control, static_cast<std::uint32_t>(part.top));
    Put16(control, kApngDelayNum);
    Put16(control, kApngDelayDen);
    control.push_back(0);  // dispose: none, the frame stays for the next
    control.push_back(0);  // blend: source, the rectangle replaced whole
    out.clear();
    Chunk(out, "fcTL", control);
    Chunk(out, index == 0 ? "IDAT" : "fdAT", compressed_);
    return true;
}

std::vector<std::uint8_t> ApngTrailer() {
    std::vector<std::uint8_t> out;
    Chunk(out, "IEND", nullptr, 0);
    return out;
}
