// What is made of the screen's pixels: its rows copied, expanded through the palette into
// 32-bit colour, scaled by whole factors or shrunk, and the rectangle that changed between two
// frames. Apart from framebuffer.h, so that an edit here rebuilds only what draws.
#pragma once

#include <cstdint>

#include "framebuffer.h"

// The screen's rows without the padding between them: width x height indices at `dst`.
void CopyRows(const Framebuffer& screen, std::uint8_t* dst);

// Expands `screen` through the default palette into 0xFFRRGGBB pixels: `rows` rows of
// screen.width pixels, `dstPitch` bytes apart. Picture row t shows screen row
// SourceRow(t, screen.height, rows), so a 350-row EGA screen fills 480 rows with nearest rows.
void ExpandToArgb(const Framebuffer& screen, int rows, std::uint32_t* dst, int dstPitch);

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
