// The screen as the graphics service keeps it: one byte per pixel holding a palette index,
// rows `pitch` bytes apart, the 16-colour EGA/VGA default palette, and its expansion into
// 32-bit colour. Shared by the graphics service, its adapters, sinks and the PNG writer.
#pragma once

#include <cstddef>
#include <cstdint>

struct Rgb {
    std::uint8_t r, g, b;
};

inline constexpr Rgb kDefaultPalette[16] = {
    {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},    // black blue green cyan
    {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},  // red magenta brown grey
    {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

// A view of screen memory; whoever sizes it owns the bytes (the graphics service keeps them in
// static storage, so the per-pixel path knows they cannot alias any program variable).
struct Framebuffer {
    int width = 0, height = 0, pitch = 0;
    std::uint8_t* pixels = nullptr;  // pitch * height bytes

    std::size_t Size() const {
        return static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    }
};

// The screen's rows without the padding between them: width x height indices at `dst`.
void CopyRows(const Framebuffer& screen, std::uint8_t* dst);

// Expands `screen` through the default palette into 0xFFRRGGBB pixels: `rows` rows of
// screen.width pixels, `dstPitch` bytes apart. Picture row t shows screen row
// SourceRow(t, screen.height, rows), so a 350-row EGA screen fills 480 rows with nearest rows.
void ExpandToArgb(const Framebuffer& screen, int rows, std::uint32_t* dst, int dstPitch);

// The screen row (of srcRows) that picture row t (of rows) shows: floor(t * srcRows / rows).
inline int SourceRow(int t, int srcRows, int rows) {
    return static_cast<int>(static_cast<long long>(t) * srcRows / rows);
}

// A rectangle of pixels, edges included; empty when right < left.
struct PixelRect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

// The smallest rectangle holding every pixel where two width x height images (rows `pitch`
// bytes apart) differ: the dots that went away and the dots that appeared.
PixelRect ChangedRect(const std::uint8_t* before, const std::uint8_t* now, int width, int height,
                      int pitch);

// Expands and scales part of the picture into 32-bit pixels: picture columns x0..x1 and rows
// t0..t1 (of `rows` square-pixel rows, see ExpandToArgb), each pixel as a factor x factor
// block, in the colours `colours` (the 16 palette entries in the destination's format).
// `dst` is the picture's top-left pixel, rows `dstPitch` bytes apart.
void ScaleToPixels(const Framebuffer& screen, int rows, int factor, const PixelRect& part,
                   const std::uint32_t colours[16], std::uint32_t* dst, int dstPitch);

// The picture rows (of `rows`) that show any of screen rows top..bottom.
PixelRect PictureRowsOf(const PixelRect& screenRect, int srcRows, int rows);

// The picture shrunk to fitW x fitH (a window smaller than it): nearest pixels, keeping the
// shape, in `colours`; rows `pitch` bytes apart.
void ShrinkToPixels(const Framebuffer& screen, int rows, int fitW, int fitH,
                    const std::uint32_t colours[16], std::uint32_t* dst, int pitch);
// The same with each pixel the highest colour of the screen pixels it covers, so that no dot is
// lost; rows fitW pixels apart.
void ShrinkKeepingDots(const Framebuffer& screen, int rows, int fitW, int fitH,
                       const std::uint32_t colours[16], std::uint32_t* dst);
