// An animated GIF being recorded: frames are copied into a small queue at the frame boundary and
// encoded with giflib on a worker thread, so the frame loop never waits on the encoder unless
// the disk falls behind. Used by the recording sink (GLOBE_RECORD) and the window's Shift+PrtSc.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/framebuffer.h"

// Every frame is stored with this delay, in hundredths of a second: 1/60 s cannot be stored, and
// browsers slow down delays under two hundredths, so a recording plays at 50 frames a second.
inline constexpr int kGifFrameDelay = 2;

class GifRecorder {
  public:
    GifRecorder() = default;
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;
    ~GifRecorder();

    // Opens (creates or empties) the file; nothing is written until Start. False with the reason.
    bool Open(const std::string& path, std::string& error);
    // Writes the header for frames of this size and starts the worker; once per Open.
    void Start(int width, int height);
    bool Recording() const { return worker_.joinable(); }

    // Queues a copy of the frame, waiting while the queue is full. False once a write failed.
    bool Add(const Framebuffer& screen);
    // Writes every queued frame and the trailer and closes the file. After a failed write the
    // file is cut back to the last whole frame, so it stays a valid GIF of what was written.
    // False (with the reason) if any write failed. A file opened but never started is removed.
    bool Finish(std::string& error);
    const std::string& Path() const { return path_; }

  private:
    void Work();
    void Encode(std::vector<std::uint8_t>& frame);
    bool Write(const void* bytes, std::size_t count);
    void Fail(const std::string& why);
    static int Output(struct GifFileType* gif, const std::uint8_t* bytes, int count);

    std::string path_;
    std::FILE* file_ = nullptr;
    struct GifFileType* gif_ = nullptr;
    int width_ = 0, height_ = 0;
    long goodSize_ = 0;  // bytes of the file up to the end of the last whole frame
    std::vector<std::uint8_t> previous_;
    bool first_ = true;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<std::uint8_t>> slots_;
    std::size_t head_ = 0, count_ = 0;
    bool finishing_ = false;
    std::string ioError_;  // the worker's first failed write (the worker's own)
    std::string failure_;  // why recording stopped; set under the mutex
    std::thread worker_;
};
