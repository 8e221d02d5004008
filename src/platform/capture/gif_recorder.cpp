// The ring holds consecutive frames: frame n is in slot n mod its size and stays there until
// frame n + 1 has been encoded against it and written. Whichever encoder finishes the oldest
// frame not yet written writes every frame that is ready, in order.
#include "platform/capture/gif_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

GifRecorder::~GifRecorder() {
    std::string ignored;
    Finish(ignored);
}

bool GifRecorder::Open(const std::string& path, std::string& error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    failure_.clear();
    started_ = false;
    return true;
}

void GifRecorder::Start(int width, int height, unsigned threads) {
    if (Recording() || file_ == nullptr) return;  // already recording, or nothing open
    width_ = width;
    height_ = height;
    started_ = true;
    goodSize_ = 0;
    added_ = claimed_ = written_ = 0;
    finishing_ = writing_ = false;
    recording_ = true;
    threads = std::min(threads, 16u);
    // Room for every encoder's frame and the one before it, and for the frame loop to go on.
    ring_.assign(2 * threads + 2, Slot{});
    for (Slot& slot : ring_) slot.pixels.resize(static_cast<std::size_t>(width) * height);

    std::vector<std::uint8_t> start;
    std::string error;
    if (!GifFileStart(width, height, start, error))
        Fail(error);
    else if (!Write(start.data(), start.size()) || std::fflush(file_) != 0)
        Fail(std::strerror(errno));
    else
        goodSize_ = std::ftell(file_);
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back(&GifRecorder::Work, this);
}

bool GifRecorder::Add(const Framebuffer& screen) {
    std::unique_lock lock(mutex_);
    // Frame n goes where frame n - size was, which frame n - size + 1 is encoded against.
    space_.wait(lock, [&] { return added_ + 1 < written_ + ring_.size() || !failure_.empty(); });
    if (!failure_.empty()) return false;
    Slot& slot = ring_[added_ % ring_.size()];
    lock.unlock();  // no encoder touches this slot until it is counted in
    for (int y = 0; y < height_; ++y)
        std::memcpy(slot.pixels.data() + static_cast<std::size_t>(y) * width_,
                    screen.pixels + static_cast<std::size_t>(y) * screen.pitch,
                    static_cast<std::size_t>(width_));
    lock.lock();
    slot.encoded = false;
    ++added_;
    if (workers_.empty()) return EncodeNext(lock);
    work_.notify_one();
    return true;
}

void GifRecorder::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        work_.wait(lock, [&] { return claimed_ < added_ || finishing_ || !failure_.empty(); });
        if (!failure_.empty() || claimed_ == added_) return;  // failed, or finishing and done
        if (!EncodeNext(lock)) return;
    }
}

// Encodes the oldest frame not yet taken and writes what is ready; false once failed.
bool GifRecorder::EncodeNext(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t n = claimed_++;
    Slot& slot = ring_[n % ring_.size()];
    const std::uint8_t* previous = n == 0 ? nullptr : ring_[(n - 1) % ring_.size()].pixels.data();
    lock.unlock();
    std::vector<std::uint8_t> bytes;
    std::string error;
    const bool ok = GifFrame(previous, slot.pixels.data(), width_, height_, bytes, error);
    lock.lock();
    if (!ok) {
        if (failure_.empty()) failure_ = error.empty() ? "the GIF encoder failed" : error;
        work_.notify_all();
        space_.notify_all();
        return false;
    }
    slot.bytes.swap(bytes);
    slot.encoded = true;
    WriteReady(lock);
    return failure_.empty();
}

// Writes the frames that are encoded, from the oldest not yet written, in order; one encoder at
// a time, outside the lock so the others go on encoding.
void GifRecorder::WriteReady(std::unique_lock<std::mutex>& lock) {
    if (writing_) return;  // the one writing will find this frame too
    writing_ = true;
    while (failure_.empty() && written_ < added_ && ring_[written_ % ring_.size()].encoded) {
        Slot& slot = ring_[written_ % ring_.size()];
        lock.unlock();
        const bool ok = Write(slot.bytes.data(), slot.bytes.size()) && std::fflush(file_) == 0;
        const std::string why = ok ? "" : std::strerror(errno);
        lock.lock();
        if (!ok) {
            failure_ = why;
            work_.notify_all();
            space_.notify_all();
            break;
        }
        goodSize_ = std::ftell(file_);
        ++written_;
        space_.notify_one();
    }
    writing_ = false;
}

bool GifRecorder::Write(const void* bytes, std::size_t count) {
    return std::fwrite(bytes, 1, count, file_) == count;
}

void GifRecorder::Fail(const std::string& why) {
    std::lock_guard lock(mutex_);
    failure_ = why.empty() ? "write failed" : why;
    work_.notify_all();
    space_.notify_all();
}

bool GifRecorder::Finish(std::string& error) {
    if (Recording()) {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
            work_.notify_all();
        }
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
        recording_ = false;
    }
    if (file_ == nullptr) return true;
    bool ok = failure_.empty() && Write(&kGifTrailer, 1) && std::fflush(file_) == 0;
    if (!ok && failure_.empty()) failure_ = std::strerror(errno);
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        failure_ = std::strerror(errno);
    }
    file_ = nullptr;
    ring_.clear();
    std::error_code ec;
    if (!started_ || (ok && added_ == 0)) {
        std::filesystem::remove(path_, ec);  // opened, but graphics never started or no frame
        return true;
    }
    if (ok) return true;
    error = "cannot write " + path_ + ": " + failure_;
    if (goodSize_ == 0) {
        std::filesystem::remove(path_, ec);
    } else {
        // Cut back to the last whole frame and end the file there.
        std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(goodSize_), ec);
        if (std::FILE* f = std::fopen(path_.c_str(), "ab")) {
            std::fputc(kGifTrailer, f);
            std::fclose(f);
        }
    }
    return false;
}
