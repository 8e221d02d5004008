// The recording's animated PNG bytes: the file's start, each frame against the one before it,
// and how the frame count is filled in at the end. Pure functions like gif_frames.h, so frames
// can be encoded on several threads at once. Called by recorder.cpp; tested by decoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every frame is shown for exactly this long: 1/60 s, as the demo paces them.
inline constexpr int kApngDelayNum = 1, kApngDelayDen = 60;

// The signature, the header (a width x height 4-bit palette image), the 16 default colours and
// the animation control (looping forever), its frame count 0 until ApngFrameCount fills it in.
bool ApngFileStart(int width, int height, std::vector<std::uint8_t>& out, std::string& error);

// Frame `index` (palette indices, width x height, row after row) against the one before it: its
// frame control and data chunks. The first frame is the whole screen (the image that viewers
// without animation show); after it, only the rectangle that changed (one pixel when nothing
// did), replacing what was there (no disposal, no blending), so each frame is shown as drawn.
bool ApngFrame(const std::uint8_t* previous, const std::uint8_t* frame, int width, int height,
               std::uint64_t index, std::vector<std::uint8_t>& out, std::string& error);

// The animation control chunk with `frames` frames, to be written over the one of the file's
// start, at kApngControlOffset.
inline constexpr long kApngControlOffset = 8 + 25 + 60;
std::vector<std::uint8_t> ApngFrameCount(std::uint32_t frames);

// The file's end.
std::vector<std::uint8_t> ApngTrailer();
