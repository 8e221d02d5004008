#include "platform/capture/gif_frames.h"

#include <gif_lib.h>

#include <array>

#include "platform/framebuffer.h"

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

// The rectangle `part` of `frame` as one GIF image: unchanged pixels (against `previous`) as
// `transparent` when that is 0..15, else every pixel as it is; with all 16 colours as its own
// table when `allColours`.
bool Image(const std::uint8_t* previous, const std::uint8_t* frame, int width, int height,
           const PixelRect& part, int transparent, bool allColours, std::vector<std::uint8_t>& out,
           std::string& error) {
    Writer w;
    if (!w.Open(width, height, false, error)) return false;
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, kGifFrameDelay,
                             transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR};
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
        const std::size_t row = static_cast<std::size_t>(y) * width;
        for (int x = part.left; x <= part.right; ++x) {
            const std::uint8_t now = frame[row + x] & 0x0F;
            const bool same = transparent >= 0 && (previous[row + x] & 0x0F) == now;
            line[static_cast<std::size_t>(x - part.left)] =
                same ? static_cast<GifPixelType>(transparent) : now;
        }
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
    // Which colours the rectangle shows, and which of them its changed pixels take; and how often
    // the pixels along its rows change from one value to another, stored whole and with the
    // unchanged ones as one transparent value: LZW codes runs, so the one with far fewer changes
    // is the one worth trying against the whole.
    std::array<bool, 16> shown{}, changedTo{};
    long changesWhole = 0, changesTransparent = 0;
    for (int y = part.top; y <= part.bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        int lastWhole = -1, lastTransparent = -1;
        for (int x = part.left; x <= part.right; ++x) {
            const std::uint8_t now = frame[row + x] & 0x0F;
            const bool same = previous != nullptr && (previous[row + x] & 0x0F) == now;
            shown[now] = true;
            if (!same) changedTo[now] = true;
            const int t = same ? 16 : now;
            changesWhole += now != lastWhole;
            changesTransparent += t != lastTransparent;
            lastWhole = now;
            lastTransparent = t;
        }
    }
    auto highest = [](const std::array<bool, 16>& used) {
        int top = -1;
        for (int i = 0; i < 16; ++i)
            if (used[static_cast<std::size_t>(i)]) top = i;
        return top;
    };
    // Stored whole.
    if (!Image(previous, frame, width, height, part, -1, highest(shown) >= kGlobalColours, out,
               error))
        return false;
    if (previous == nullptr || changesTransparent >= changesWhole) return true;
    // With its unchanged pixels transparent: a colour none of the changed pixels takes stands
    // for "as before", within the file's table where it can.
    const bool allColours = highest(changedTo) >= kGlobalColours - 1;
    int transparent = -1;
    for (int i = allColours ? 15 : kGlobalColours - 1; i >= 0 && transparent < 0; --i)
        if (!changedTo[static_cast<std::size_t>(i)]) transparent = i;
    if (transparent < 0) return true;
    std::vector<std::uint8_t> other;
    if (!Image(previous, frame, width, height, part, transparent, allColours, other, error))
        return false;
    if (other.size() < out.size()) out.swap(other);
    return true;
}
