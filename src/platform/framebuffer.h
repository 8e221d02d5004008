// The screen as the graphics service keeps it: one byte per pixel holding a palette index,
// rows `pitch` bytes apart, the 16-colour EGA/VGA default palette, and its expansion into
// 32-bit colour. Shared by the graphics service, its adapters, sinks and the PNG writer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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
    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * pitch + x]; }
    std::vector<std::uint8_t> Copy() const {
        return pixels == nullptr ? std::vector<std::uint8_t>{}
                                 : std::vector<std::uint8_t>(pixels, pixels + Size());
    }
};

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

// Eight pixels at once, for comparing rows a word at a time.
inline std::uint64_t EightPixels(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

static_assert(std::endian::native == std::endian::little, "pixels are read eight to a word");

// Of eight pixels XORed with eight others, a bit for each whose colour (its low four bits)
// differs, the first pixel lowest: each such byte's low bit (no byte of the colour bits exceeds
// 0x0F, so adding 0x7F carries into its own top bit only), gathered by one multiply.
inline std::uint64_t ChangedColours(std::uint64_t xored) {
    const std::uint64_t d = xored & 0x0F0F0F0F0F0F0F0Full;
    const std::uint64_t lows = ((d + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull) >> 7;
    return (lows * 0x0102040810204080ull) >> 56;
}

// Every pixel within `within` whose colour in `now` differs from `shown` (images of the same
// pitch), row by row, left to right: visit(x, y, colour). `shown` is brought up to date as it
// goes, so afterwards it equals `now` there. Rows that did not change are passed over whole;
// in the rest a mask of the changed pixels is made for 64 at a time without a branch, and
// only the pixels set in it are visited.
template <class Visit>
void ForEachChange(std::uint8_t* shown, const std::uint8_t* now, int pitch, const PixelRect& within,
                   Visit&& visit) {
    if (within.Empty()) return;
    const auto width = static_cast<std::size_t>(within.right - within.left + 1);
    for (int y = within.top; y <= within.bottom; ++y) {
        std::uint8_t* was = shown + static_cast<std::size_t>(y) * pitch;
        const std::uint8_t* is = now + static_cast<std::size_t>(y) * pitch;
        if (std::memcmp(was + within.left, is + within.left, width) == 0) continue;
        for (int x = within.left; x <= within.right; x += 64) {
            const int n = within.right + 1 - x < 64 ? within.right + 1 - x : 64;
            std::uint64_t mask = 0;  // bit i: pixel x + i changed colour
            int i = 0;
            if (n == 64) {
                std::uint64_t differ = 0;  // any byte at all, colour or not
                for (; i < 64; i += 8) {
                    const std::uint64_t raw = EightPixels(was + x + i) ^ EightPixels(is + x + i);
                    differ |= raw;
                    mask |= ChangedColours(raw) << i;
                }
                if (differ != 0) std::memcpy(was + x, is + x, 64);
            }
            for (; i + 8 <= n; i += 8) {
                mask |= ChangedColours(EightPixels(was + x + i) ^ EightPixels(is + x + i)) << i;
                std::memcpy(was + x + i, is + x + i, 8);
            }
            for (; i < n; ++i) {
                if (((was[x + i] ^ is[x + i]) & 0x0F) != 0) mask |= std::uint64_t{1} << i;
                was[x + i] = is[x + i];
            }
            for (; mask != 0; mask &= mask - 1) {
                const int at = x + std::countr_zero(mask);
                visit(at, y, is[at] & 0x0F);
            }
        }
    }
}

// The smallest rectangle holding every pixel where two width x height images (rows `pitch`
// bytes apart) differ: the dots that went away and the dots that appeared.
PixelRect ChangedRect(const std::uint8_t* before, const std::uint8_t* now, int width, int height,
                      int pitch);

// The parts of `within` where the images differ, as tiles of `tile` x `tile` pixels (clipped
// to `within`), the dirty tiles of each row of tiles merged into one rectangle, row after row:
// what a window without a GPU sends, instead of the one rectangle around every change.
void ChangedTiles(const std::uint8_t* before, const std::uint8_t* now, int pitch,
                  const PixelRect& within, int tile, std::vector<PixelRect>& out);

// Expands and scales part of the picture into 32-bit pixels: picture columns x0..x1 and rows
// t0..t1 (of `rows` square-pixel rows, see ExpandToArgb), each pixel as a factor x factor
// block, in the colours `colours` (the 16 palette entries in the destination's format).
// `dst` is the picture's top-left pixel, rows `dstPitch` bytes apart.
void ScaleToPixels(const Framebuffer& screen, int rows, int factor, const PixelRect& part,
                   const std::uint32_t colours[16], std::uint32_t* dst, int dstPitch);

// The same for a destination that already shows `before` (same size and pitch as `screen`):
// only the pixels that differ from it are written.
void ScaleChangesToPixels(const Framebuffer& screen, const std::uint8_t* before, int rows,
                          int factor, const PixelRect& part, const std::uint32_t colours[16],
                          std::uint32_t* dst, int dstPitch);

// The picture rows (of `rows`) that show any of screen rows top..bottom.
PixelRect PictureRowsOf(const PixelRect& screenRect, int srcRows, int rows);
