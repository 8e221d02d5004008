#include "platform/capture/apng_frames.h"

#include <zlib.h>

#include "platform/capture/png_writer.h"
#include "platform/framebuffer.h"

namespace {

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
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
    Put32(out, static_cast<std::uint32_t>(crc));
}

void Chunk(std::vector<std::uint8_t>& out, const char type[5], const std::vector<std::uint8_t>& d) {
    Chunk(out, type, d.data(), d.size());
}

}  // namespace

bool ApngFileStart(int width, int height, std::vector<std::uint8_t>& out, std::string&) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(kSignature, kSignature + 8);
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(),
                  {4, 3, 0, 0, 0});  // 4 bits, palette, deflate, no filter, not interlaced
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

bool ApngFrame(const std::uint8_t* previous, const std::uint8_t* frame, int width, int height,
               std::uint64_t index, std::vector<std::uint8_t>& out, std::string& error) {
    PixelRect part{0, 0, width - 1, height - 1};
    if (previous != nullptr) {
        part = ChangedRect(previous, frame, width, height, width);
        if (part.Empty()) part = {0, 0, 0, 0};
    }
    const int w = part.right - part.left + 1, h = part.bottom - part.top + 1;
    std::string pixels;
    const Framebuffer view{
        w, h, width,
        const_cast<std::uint8_t*>(frame) + static_cast<std::size_t>(part.top) * width + part.left};
    if (!EncodePaletteImageData(view, pixels)) {
        error = "the PNG encoder failed";
        return false;
    }
    // Sequence numbers run through the frame controls and data chunks of all frames; the first
    // frame's data is the image's own (IDAT, unnumbered), every later frame has one data chunk.
    const auto sequence = static_cast<std::uint32_t>(index == 0 ? 0 : 2 * index - 1);
    std::vector<std::uint8_t> control;
    Put32(control, sequence);
    Put32(control, static_cast<std::uint32_t>(w));
    Put32(control, static_cast<std::uint32_t>(h));
    Put32(control, static_cast<std::uint32_t>(part.left));
    Put32(control, static_cast<std::uint32_t>(part.top));
    Put16(control, kApngDelayNum);
    Put16(control, kApngDelayDen);
    control.push_back(0);  // dispose: none, the frame stays for the next
    control.push_back(0);  // blend: source, the rectangle replaced whole
    out.clear();
    Chunk(out, "fcTL", control);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels.data());
    if (index == 0) {
        Chunk(out, "IDAT", bytes, pixels.size());
    } else {
        std::vector<std::uint8_t> data;
        Put32(data, sequence + 1);
        data.insert(data.end(), bytes, bytes + pixels.size());
        Chunk(out, "fdAT", data);
    }
    return true;
}

std::vector<std::uint8_t> ApngTrailer() {
    std::vector<std::uint8_t> out;
    Chunk(out, "IEND", nullptr, 0);
    return out;
}
