// giflib decoding and composition; see gif_read.h.
#include "support/gif_read.h"

#include <gif_lib.h>

#include <cstring>

#include "platform/core/framebuffer.h"

// Decodes a whole GIF with giflib and replays its frames on one canvas of palette indices. Each
// frame goes through the same steps: read its delay, transparency and disposal, map its colours to
// the default palette, draw it, store a copy of the canvas, then dispose of it for the next frame.
// The canvas carries over between frames, so their order matters. A file that fails to open or
// decode returns early with error set and ok still false.
Animation ReadAnimation(const std::string& path) {
    Animation a;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        a.error = path + ": " + GifErrorString(error);
        return a;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        a.error = path + ": " + GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return a;
    }
    a.width = gif->SWidth;
    a.height = gif->SHeight;
    if (gif->SColorMap != nullptr)
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            a.paletteRgb.insert(a.paletteRgb.end(), {c.Red, c.Green, c.Blue});
        }
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(a.width) * a.height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = image.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& sub = image.ExtensionBlocks[e + 1];
                // The sub-block holds the id 1 and then the loop count, low byte first; only a
                // count of zero means endless, so bytes 1, 5, 0 leave the flag false.
                a.loopsForever = sub.ByteCount == 3 && sub.Bytes[0] == 1 && sub.Bytes[1] == 0 &&
                                 sub.Bytes[2] == 0;
            }
        }
        // These defaults stand for a frame without a control block, since giflib then leaves gcb
        // as it was.
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        a.delays.push_back(gcb.DelayTime);
        const GifImageDesc& d = image.ImageDesc;
        // Each value is shown in the colour of its frame's own table, else the file's: as the
        // index of that colour in the default palette, 255 where it is none of them.
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        std::uint8_t asDefault[256];
        std::memset(asDefault, 255, sizeof asDefault);
        for (int v = 0; map != nullptr && v < map->ColorCount; ++v)
            for (int p = 0; p < 16; ++p) {
                const GifColorType& c = map->Colors[v];
                if (c.Red == kDefaultPalette[p].r && c.Green == kDefaultPalette[p].g &&
                    c.Blue == kDefaultPalette[p].b) {
                    asDefault[v] = static_cast<std::uint8_t>(p);
                    break;
                }
            }
        std::vector<std::uint8_t> before = canvas;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int v = image.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
                if (v == gcb.TransparentColor) continue;
                // For a frame at Left 2, Top 1 on a canvas 10 wide, its pixel (0, 0) lands at 1 *
                // 10 + 2 = 12.
                canvas[static_cast<std::size_t>(d.Top + y) * a.width + d.Left + x] = asDefault[v];
            }
        // The copy is taken before disposal, because disposal only changes what the next frame is
        // drawn on.
        a.frames.push_back(canvas);
        if (gcb.DisposalMode == DISPOSE_BACKGROUND)
            for (int y = 0; y < d.Height; ++y)
                std::memset(&canvas[static_cast<std::size_t>(d.Top + y) * a.width + d.Left], 0,
                            static_cast<std::size_t>(d.Width));
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) canvas = before;
    }
    DGifCloseFile(gif, &error);
    a.ok = true;
    return a;
}
