// The recording's animated PNG bytes: the file's start, each frame against the one before it,
// and how the frame count is filled in at the end. A frame is coded in two steps: packed at once
// against the one before it (the changed rectangle, compressed quickly: a fraction of a
// millisecond and a few kilobytes), then compressed for size by an encoder thread, ~100 times
// slower, so a run keeps its pace while the encoders work through what is packed. The bytes
// depend only on the frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/framebuffer.h"

struct libdeflate_compressor;
struct libdeflate_decompressor;

// Every frame is shown for exactly this long: 1/60 s, as the demo paces them.
inline constexpr int kApngDelayNum = 1, kApngDelayDen = 60;

// How a recording's frames are written. Debian 12's ffmpeg misplaces a frame of fewer than 8
// bits a pixel by its x offset (it offsets the packed row, then widens it), so a frame is either
// a byte a pixel, or 4 bits from x = 0. The first compresses smaller at libdeflate's slowest level
// (one turn just under apngasm -kp -z1, at about 61 ms a frame), for a recording nothing waits
// for; the second takes less than half the time at the level below (about 24 ms, 5 % larger),
// for one that keeps pace.
struct ApngLayout {
    int bits;   // a pixel: 8, or 4 with every frame's rectangle from x = 0
    int level;  // libdeflate's, for a frame compressed for size
};
inline constexpr ApngLayout kApngSmallest{8, 12}, kApngQuick{4, 11};

// The signature, the header (a width x height palette image of the layout's bits), the 16
// default colours and the animation control (looping forever), its frame count 0 until
// ApngFrameCount fills it in.
bool ApngFileStart(int width, int height, const ApngLayout& layout, std::vector<std::uint8_t>& out,
                   std::string& error);

// What a frame's chunks are made from: where it goes and its scanlines, compressed quickly.
struct ApngPacked {
    PixelRect part;
    std::size_t rowsSize = 0;     // the scanlines' bytes before compression
    std::uint32_t rowsAdler = 0;  // and their Adler-32, which ends a zlib stream
    std::vector<std::uint8_t> rows;
};

struct ApngCompressors {
    ApngCompressors();
    ~ApngCompressors();
    ApngCompressors(const ApngCompressors&) = delete;
    ApngCompressors& operator=(const ApngCompressors&) = delete;
    struct Free {
        void operator()(libdeflate_compressor* c) const;
        void operator()(libdeflate_decompressor* d) const;
    };
    std::unique_ptr<libdeflate_compressor, Free> compressor;
    std::unique_ptr<libdeflate_decompressor, Free> decompressor;
    std::vector<std::uint8_t> rows;  // scanlines, as PNG filters them
};

// Packs frames (palette indices, width x height, row after row), each against the one before
// it; one packer a recording, as its frames come. Keeps its buffers from frame to frame.
class ApngPacker {
  public:
    // The first frame is the whole screen (the image that viewers without animation show);
    // after it, only the rectangle that changed (one pixel when nothing did). False with the
    // reason if memory for the compressor could not be had.
    bool Pack(const std::uint8_t* previous, const std::uint8_t* frame, int width, int height,
              const ApngLayout& layout, ApngPacked& out, std::string& error);

  private:
    ApngCompressors quick_;
};

// Makes a packed frame's chunks; one encoder a thread, each keeping its compressor and
// buffers from one frame to the next, so a recording allocates nothing a frame once the first
// few are done.
class ApngEncoder {
  public:
    // Frame `index`'s frame control and data chunks, in `out`: its rectangle replaces what was
    // there (no disposal, no blending), so each frame is shown as drawn. `dense`: compressed
    // for size at the layout's level; otherwise as packed, at once (a run that must end now).
    // False with the reason.
    bool Frame(const ApngPacked& frame, std::uint64_t index, const ApngLayout& layout, bool dense,
               std::vector<std::uint8_t>& out, std::string& error);

  private:
    bool Compress(const ApngPacked& frame, int level, std::string& error);
    ApngCompressors dense_;
    int denseLevel_ = 0;                    // dense_'s compressor's
    std::vector<std::uint8_t> compressed_;  // the sequence number and the zlib stream
};

// The animation control chunk with `frames` frames, to be written over the one of the file's
// start, at kApngControlOffset.
inline constexpr long kApngControlOffset = 8 + 25 + 60;
std::vector<std::uint8_t> ApngFrameCount(std::uint32_t frames);

// The file's end.
std::vector<std::uint8_t> ApngTrailer();
