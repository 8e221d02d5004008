// The recording's GIF bytes, written with giflib into memory: the file's start, and each frame
// against the one before it. Pure functions, so frames can be encoded on several threads at
// once and the file stays the same; tested by decoding what they write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every frame is stored with this delay, in hundredths of a second: 1/60 s cannot be stored, and
// browsers slow down delays under two hundredths, so a recording plays at 50 frames a second.
inline constexpr int kGifFrameDelay = 2;

// GIF89a, a width x height screen with the 16 default colours as its colour table (4-bit codes),
// and the extension that loops the animation forever. False with the reason on failure.
bool GifFileStart(int width, int height, std::vector<std::uint8_t>& out, std::string& error);

// One frame (palette indices, width x height, row after row) as the bytes that follow the ones
// before it: its graphic control extension and image. The first frame (`previous` null) is the
// whole screen; after it, only the rectangle that changed (one pixel when nothing did, so no
// frame is lost), stored whole. Every frame is left in place for the next (no disposal), so a
// viewer shows each exactly as drawn.
bool GifFrame(const std::uint8_t* previous, const std::uint8_t* frame, int width, int height,
              std::vector<std::uint8_t>& out, std::string& error);

// The file's end.
inline constexpr std::uint8_t kGifTrailer = 0x3B;
