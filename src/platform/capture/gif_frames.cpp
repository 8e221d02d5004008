// GIF bytes through giflib's encoder into memory (gif_frames.h): the screen's start and each
// frame's changed rectangle.
#include "platform/capture/gif_frames.h"

#include <gif_lib.h>

#include <cstring>

#include "platform/core/pixels.h"

namespace {

// giflib writes through this into a byte vector.
int ToVector(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// The file's colour table holds the first 8 default colours, so that frames in those (the demo's
// use 0 to 5) are coded in 3 bits a pixel; a frame that needs more brings all 16 as a table of
// its own.
constexpr int kGlobalColours = 8;

ColorMapObject* DefaultColours(int count) {
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = {kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b};
    return GifMakeMapObject(count, colours);
}

struct Writer {
    std::vector<std::uint8_t> bytes;
    GifFileType* gif = nullptr;
    std::size_t headerEnd = 0;

    // A giflib writer with the screen descriptor and the 16 default colours; `keepHeader` false
    // forgets those bytes, for a frame's bytes alone.
    bool Open(int width, int height, bool keepHeader, std::string& error) {
        int code = 0;
        gif = EGifOpen(&bytes, ToVector, &code);
        if (gif == nullptr) {
            error = GifErrorString(code);
            return false;
        }
        EGifSetGifVersion(gif, true);
        ColorMapObject* map = DefaultColours(kGlobalColours);
        const bool ok =
            map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
        GifFreeMapObject(map);
        if (!ok) return Failed(error);
        headerEnd = keepHeader ? 0 : bytes.size();
        return true;
    }
    bool Failed(std::string& error) {
        error = GifErrorString(gif->Error);
        return false;
    }
    // Closes giflib's writer and gives the bytes written since Open, without its trailer.
    void Close(std::vector<std::uint8_t>& out) {
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
        gif = nullptr;
        bytes.pop_back();  // the trailer EGifCloseFile wrote
        out.assign(bytes.begin() + static_cast<long>(headerEnd), bytes.end());
    }
    ~Writer() {
        if (gif != nullptr) {
            int ignored = 0;
            EGifCloseFile(gif, &ignored);
        }
    }
};

// One image: the rectangle `part` of the frame, every pixel as it is, coded by giflib; with all
// 16 colours as its own table when `allColours`. Left in place for the next (no disposal).
bool Image(const std::uint8_t* frame, int width, int height, const PixelRect& part, bool allColours,
           std::vector<std::uint8_t>& out, std::string& error) {
    Writer w;
    if (!w.Open(width, height, false, error)) return false;
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, kGifFrameDelay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&gcb, extension);
    const int w0 = part.right - part.left + 1, h0 = part.bottom - part.top + 1;
    ColorMapObject* own = allColours ? DefaultColours(16) : nullptr;
    const bool ok = EGifPutExtension(w.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                                     extension) == GIF_OK &&
                    EGifPutImageDesc(w.gif, part.left, part.top, w0, h0, false, own) == GIF_OK;
    GifFreeMapObject(own);
    if (!ok) return w.Failed(error);
    std::vector<GifPixelType> line(static_cast<std::size_t>(w0));
    for (int y = part.top; y <= part.bottom; ++y) {
        const std::uint8_t* row = frame + static_cast<std::size_t>(y) * width + part.left;
        for (int x = 0; x < w0; ++x) line[static_cast<std::size_t>(x)] = row[x] & 0x0F;
        if (EGifPutLine(w.gif, line.data(), w0) != GIF_OK) return w.Failed(error);
    }
    w.Close(out);
    return true;
}

}  // namespace

bool GifFileStart(int width, int height, std::vector<std::uint8_t>& out, std::string& error) {
    Writer w;
    if (!w.Open(width, height, true, error)) return false;
    static const GifByteType kLoop[3] = {1, 0, 0};  // repeat forever
    if (EGifPutExtensionLeader(w.gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(w.gif, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(w.gif, 3, kLoop) != GIF_OK ||
        EGifPutExtensionTrailer(w.gif) != GIF_OK)
        return w.Failed(error);
    w.Close(out);
    return true;
}

bool GifFrame(const std::uint8_t* previous, const std::uint8_t* frame, int width, int height,
              std::vector<std::uint8_t>& out, std::string& error) {
    PixelRect part{0, 0, width - 1, height - 1};
    if (previous != nullptr) {
        part = ChangedRect(previous, frame, width, height, width);
        if (part.Empty()) part = {0, 0, 0, 0};
    }
    bool allColours = false;  // a colour past the file's table of eight
    for (int y = part.top; y <= part.bottom && !allColours; ++y)
        for (int x = part.left; x <= part.right; ++x)
            if ((frame[static_cast<std::size_t>(y) * width + x] & 0x0F) >= kGlobalColours) {
                allColours = true;
                break;
            }
    return Image(frame, width, height, part, allColours, out, error);
}
