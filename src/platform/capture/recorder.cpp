// The ring holds consecutive frames: frame n is in slot n mod its size and stays there until
// frame n + 1 has been encoded against it and written. Whichever encoder finishes the oldest
// frame not yet written writes every frame that is ready, in order.
#include "platform/capture/recorder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// An animated PNG's ring: ten seconds at 60 frames a second, and at most this much packed.
constexpr std::size_t kApngRing = 600, kApngQueuedBytes = 32u << 20;

}  // namespace

Recorder::~Recorder() {
    std::string ignored;
    Finish(ignored);
}

bool RecordingFormatOf(const std::string& path, Recorder::Format& format) {
    std::string ending = path.substr(
        path.find_last_of("./") == std::string::npos ? path.size() : path.find_last_of("./"));
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ending == ".gif")
        format = Recorder::Format::Gif;
    else if (ending == ".png" || ending == ".apng")
        format = Recorder::Format::Apng;
    else
        return false;
    return true;
}

bool Recorder::Encode(const Slot& slot, const Slot* previous, std::uint64_t n, bool dense,
                      Encoder& encoder, std::string& error) const {
    if (format_ == Format::Apng)
        return encoder.apng.Frame(slot.packed, n, dense, encoder.bytes, error);
    return GifFrame(previous == nullptr ? nullptr : previous->pixels.data(), slot.pixels.data(),
                    width_, height_, encoder.bytes, error);
}

// Frame `added_` into its slot: a GIF's copied whole, an animated PNG's packed against the
// frame before it.
bool Recorder::Put(const Framebuffer& screen, Slot& slot, std::string& error) {
    std::vector<std::uint8_t>& into = format_ == Format::Gif ? slot.pixels : current_;
    for (int y = 0; y < height_; ++y)
        std::memcpy(into.data() + static_cast<std::size_t>(y) * width_,
                    screen.pixels + static_cast<std::size_t>(y) * screen.pitch,
                    static_cast<std::size_t>(width_));
    if (format_ == Format::Gif) return true;
    const bool ok = packer_.Pack(added_ == 0 ? nullptr : last_.data(), current_.data(), width_,
                                 height_, slot.packed, error);
    last_.swap(current_);
    return ok;
}

// The file's end after `frames` whole frames: the trailer, and for an animated PNG the frame
// count in its animation control.
void Recorder::End(std::FILE* file, std::uint64_t frames) const {
    if (format_ == Format::Gif) {
        std::fputc(kGifTrailer, file);
        return;
    }
    const std::vector<std::uint8_t> trailer = ApngTrailer();
    std::fwrite(trailer.data(), 1, trailer.size(), file);
    const std::vector<std::uint8_t> count = ApngFrameCount(static_cast<std::uint32_t>(frames));
    if (std::fseek(file, kApngControlOffset, SEEK_SET) == 0)
        std::fwrite(count.data(), 1, count.size(), file);
    std::fseek(file, 0, SEEK_END);
}

bool Recorder::Open(const std::string& path, std::string& error) {
    if (!RecordingFormatOf(path, format_)) {
        error = path + ": a recording is a .gif, .png or .apng file";
        return false;
    }
    path_ = path;
    if (!out_.Open(path, error)) return false;
    file_ = out_.File();
    failure_.clear();
    started_ = false;
    return true;
}

void Recorder::Start(int width, int height, unsigned threads) {
    if (Recording() || file_ == nullptr) return;  // already recording, or nothing open
    width_ = width;
    height_ = height;
    started_ = true;
    goodSize_ = 0;
    added_ = claimed_ = written_ = 0;
    finishing_ = writing_ = hurry_ = false;
    recording_ = true;
    threads = std::min(threads, 16u);
    queuedBytes_ = 0;
    const std::size_t screen = static_cast<std::size_t>(width) * height;
    if (format_ == Format::Gif) {
        // Room for every encoder's frame and the one before it, and for the frame loop to go on.
        ring_.assign(2 * threads + 2, Slot{});
        for (Slot& slot : ring_) slot.pixels.resize(screen);
    } else {
        ring_.assign(threads == 0 ? 2 : kApngRing, Slot{});
        last_.assign(screen, 0);
        current_.assign(screen, 0);
    }

    std::vector<std::uint8_t> start;
    std::string error;
    if (!(format_ == Format::Apng ? ApngFileStart(width, height, start, error)
                                  : GifFileStart(width, height, start, error)))
        Fail(error);
    else if (!Write(start.data(), start.size()) || std::fflush(file_) != 0)
        Fail(std::strerror(errno));
    else
        goodSize_ = std::ftell(file_);
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back(&Recorder::Work, this);
}

bool Recorder::Add(const Framebuffer& screen) {
    std::unique_lock lock(mutex_);
    // Frame n goes where frame n - size was, which frame n - size + 1 is encoded against.
    space_.wait(lock, [&] {
        return (added_ + 1 < written_ + ring_.size() && queuedBytes_ < kApngQueuedBytes) ||
               !failure_.empty();
    });
    if (!failure_.empty()) return false;
    Slot& slot = ring_[added_ % ring_.size()];
    lock.unlock();  // no encoder touches this slot until it is counted in
    std::string error;
    const bool ok = Put(screen, slot, error);
    lock.lock();
    if (!ok) {
        failure_ = error;
        work_.notify_all();
        space_.notify_all();
        return false;
    }
    slot.encoded = false;
    queuedBytes_ += slot.packed.rows.size();
    ++added_;
    if (workers_.empty()) return EncodeNext(lock, inline_);
    work_.notify_one();
    return true;
}

void Recorder::Work() {
    Encoder encoder;
    std::unique_lock lock(mutex_);
    while (true) {
        work_.wait(lock, [&] { return claimed_ < added_ || finishing_ || !failure_.empty(); });
        if (!failure_.empty() || claimed_ == added_) return;  // failed, or finishing and done
        if (!EncodeNext(lock, encoder)) return;
    }
}

// Encodes the oldest frame not yet taken and writes what is ready; false once failed.
bool Recorder::EncodeNext(std::unique_lock<std::mutex>& lock, Encoder& encoder) {
    const std::uint64_t n = claimed_++;
    Slot& slot = ring_[n % ring_.size()];
    const Slot* previous = n == 0 ? nullptr : &ring_[(n - 1) % ring_.size()];
    const bool dense = !hurry_;
    lock.unlock();
    std::string error;
    const bool ok = Encode(slot, previous, n, dense, encoder, error);
    lock.lock();
    if (!ok) {
        if (failure_.empty()) failure_ = error.empty() ? "the GIF encoder failed" : error;
        work_.notify_all();
        space_.notify_all();
        return false;
    }
    slot.bytes.swap(encoder.bytes);
    slot.encoded = true;
    WriteReady(lock);
    return failure_.empty();
}

// Writes the frames that are encoded, from the oldest not yet written, in order; one encoder at
// a time, outside the lock so the others go on encoding.
void Recorder::WriteReady(std::unique_lock<std::mutex>& lock) {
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
        queuedBytes_ -= slot.packed.rows.size();
        ++written_;
        space_.notify_one();
    }
    writing_ = false;
}

bool Recorder::Write(const void* bytes, std::size_t count) {
    return std::fwrite(bytes, 1, count, file_) == count;
}

void Recorder::Hurry() {
    std::lock_guard lock(mutex_);
    hurry_ = true;
}

void Recorder::Fail(const std::string& why) {
    std::lock_guard lock(mutex_);
    failure_ = why.empty() ? "write failed" : why;
    work_.notify_all();
    space_.notify_all();
}

bool Recorder::Finish(std::string& error) {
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
    ring_.clear();
    file_ = nullptr;
    // Nothing kept: the partial file goes, and the name keeps what it held.
    auto drop = [&](bool result) {
        out_.Abandon();
        added_ = 0;
        return result;
    };
    // Opened, but graphics never started or no frame came.
    if (!started_ || (failure_.empty() && added_ == 0)) return drop(true);
    std::FILE* file = out_.File();
    if (failure_.empty()) {
        End(file, written_);
        if (std::fflush(file) != 0 || std::ferror(file)) failure_ = std::strerror(errno);
    }
    if (failure_.empty()) return out_.Commit(error) || drop(false);
    error = "cannot write " + path_ + ": " + failure_;
    if (goodSize_ == 0) return drop(false);
    // Cut back to the last whole frame and end the file there: what was recorded is kept.
    std::string why;
    if (out_.CutBack(goodSize_, why)) {
        End(out_.File(), written_);
        if (out_.Commit(why)) return false;
    }
    return drop(false);
}
