// A recording format as the recorder (recorder.h) drives it: the file's start, each frame put
// into the ring at the frame boundary, encoded against the one before it on an encoder thread,
// and the file's end. One codec a format: gif_codec.cpp, apng_codec.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/framebuffer.h"

class RecordingCodec {
  public:
    virtual ~RecordingCodec() = default;

    // What one encoding thread keeps from frame to frame (a compressor, buffers).
    struct Encoder {
        virtual ~Encoder() = default;
    };

    // Readies `ring` slots for frames of width x height and writes the file's start to `out`.
    // `keepsPace`: the recording of a run shown as it goes, whose frames must be compressed in
    // the time a frame lasts where they can; otherwise nothing waits for them.
    virtual bool Start(int width, int height, std::size_t ring, bool keepsPace,
                       std::vector<std::uint8_t>& out, std::string& error) = 0;
    // How many frames the ring holds with `threads` encoders (0: each encoded as it is added).
    virtual std::size_t RingSize(unsigned threads) const = 0;
    // Frame `n` into slot n mod the ring, at the frame boundary, on the frame loop's thread; the
    // bytes it holds there, for the ring's limit (kQueuedBytes).
    virtual bool Put(std::uint64_t n, const Framebuffer& screen, std::size_t& held,
                     std::string& error) = 0;
    virtual std::unique_ptr<Encoder> NewEncoder() const = 0;
    // Frame `n`'s bytes, against frame n - 1 (still in its slot). `dense`: as small as the format
    // makes them; otherwise as fast as it can (a run that must end now). Any thread, any order.
    virtual bool Encode(std::uint64_t n, bool dense, Encoder& encoder,
                        std::vector<std::uint8_t>& out, std::string& error) const = 0;
    // The file's end after `frames` whole frames: `trailer` after them, and `patch` written over
    // the bytes at `patchAt` (-1: none), the frame count in the file's start, say.
    struct Ending {
        std::vector<std::uint8_t> trailer, patch;
        long patchAt = -1;
    };
    virtual Ending EndAfter(std::uint64_t frames) const = 0;

    // The most bytes that frames not yet written may hold in the ring.
    static constexpr std::size_t kQueuedBytes = 32u << 20;
};

// The codec a recording's file name asks for: .gif, or .png and .apng (an animated PNG, any
// case); null for any other ending.
std::unique_ptr<RecordingCodec> RecordingCodecFor(const std::string& path);
std::unique_ptr<RecordingCodec> GifCodec();
std::unique_ptr<RecordingCodec> ApngCodec();
