// A recording being made, an animated GIF or PNG as the file's name says: frames go into a ring
// at the frame boundary and are encoded on a pool of threads, each frame against the one before
// it by the format's codec (recording_codec.h), then written to the file in order, so the frame
// loop waits only when the ring is full (the encoders or the disk behind). With no threads, each
// frame is encoded as it is added. The file is the same whatever the number of threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/capture/recording_codec.h"
#include "platform/core/framebuffer.h"
#include "platform/core/whole_file.h"

class Recorder {
  public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder();

    // Opens a new file beside the name (whole_file.h); nothing is written until Start, and the
    // name keeps what it holds until Finish puts the recording there. The name's ending picks
    // the format: .gif, or .png and .apng (RecordingCodecFor). False with the reason.
    bool Open(const std::string& path, std::string& error);
    // Writes the file's start for frames of this size and starts `threads` encoders (at most 16;
    // none where threads cannot be had: Add encodes); once per Open. A recording that keeps
    // pace (a run shown as it goes) has a frame written as packed, not compressed for size,
    // whenever the encoders are more than kBehind frames behind, so that the run never waits
    // for them; one that does not (headless) is the same bytes every time.
    void Start(int width, int height, unsigned threads, bool keepPace = false);
    static constexpr std::uint64_t kBehind = 8;
    bool Recording() const { return recording_; }
    // Opened and not yet finished.
    bool Opened() const { return out_.IsOpen(); }

    // Queues a copy of the frame, waiting while the ring is full. False once a write failed.
    // `late`: whoever hands the frame over knows it is behind (the page's capture worker, which
    // encodes as frames come): it is written as packed.
    bool Add(const Framebuffer& screen, bool late = false);
    // Writes every queued frame and the trailer, closes the file and puts it in place of the
    // name. After a failed write the file is cut back to the last whole frame and ended there,
    // so it is a valid recording of what was written. False (with the reason) if any write
    // failed. A recording never started, or given no frame (a GIF without an image is no file
    // decoders take), is dropped and the name left as it was: then Frames() is 0, as it is
    // when nothing of a failed recording could be kept.
    bool Finish(std::string& error);
    // The frames not yet encoded are written as they were packed, at once, rather than
    // compressed for size: for a run that must end now (a break), whose encoders may be seconds
    // behind. Only an animated PNG's frames wait that long.
    void Hurry();
    const std::string& Path() const { return path_; }
    // The frames added since Open.
    std::uint64_t Frames() const { return added_; }

  private:
    // Frame n's place in the ring, for n = the slot's place mod its size (the frame itself is
    // the codec's).
    struct Slot {
        std::vector<std::uint8_t> bytes;  // its encoding
        std::size_t held = 0;             // the bytes the codec holds of it
        bool encoded = false;
        bool late = false;  // to be written as packed
    };
    // What one encoding thread keeps from frame to frame: the codec's state, and the buffer the
    // next frame's bytes go into (swapped with the slot's, so buffers go round the ring).
    struct Encoder {
        std::unique_ptr<RecordingCodec::Encoder> codec;
        std::vector<std::uint8_t> bytes;
    };
    void Work();
    bool EncodeNext(std::unique_lock<std::mutex>& lock, Encoder& encoder);
    void WriteReady(std::unique_lock<std::mutex>& lock);
    bool Write(const void* bytes, std::size_t count);
    void WriteEnding(std::FILE* file) const;
    void KeepOnForcedEnd() const;
    void Fail(const std::string& why);

    std::string path_;
    std::unique_ptr<RecordingCodec> codec_;
    WholeFile out_;
    std::FILE* file_ = nullptr;  // out_'s, while recording
    int width_ = 0, height_ = 0;
    bool started_ = false;
    bool recording_ = false;  // started and not yet finished
    long goodSize_ = 0;       // bytes of the file up to the end of the last whole frame
    int keep_ = -1;           // what a forced end keeps of it (HostKeepOnForcedEnd)

    std::mutex mutex_;
    std::condition_variable work_;   // for the encoders: a frame to encode, or the end
    std::condition_variable space_;  // for the frame loop: a slot free, or a failure
    std::vector<Slot> ring_;
    std::uint64_t added_ = 0;    // frames queued
    std::uint64_t claimed_ = 0;  // frames an encoder has taken
    std::uint64_t written_ = 0;  // frames in the file
    bool writing_ = false;       // an encoder is writing frames out (outside the lock)
    bool finishing_ = false;
    bool hurry_ = false;
    bool keepPace_ = false;
    std::string failure_;  // why recording stopped; set under the mutex
    std::vector<std::thread> workers_;
    Encoder inline_;               // Add's own, with no threads
    std::size_t queuedBytes_ = 0;  // the codec holds of frames not yet written
};
