// The ring holds consecutive frames: frame n is in slot n mod its size and stays there until
// frame n + 1 has been encoded against it and written. Whichever encoder finishes the oldest
// frame not yet written writes every frame that is ready, in order.
#include "platform/capture/recorder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/core/host.h"
#include "platform/core/printable.h"

Recorder::~Recorder() {
    std::string ignored;
    Finish(ignored);
}

std::unique_ptr<RecordingCodec> RecordingCodecFor(const std::string& path) {
    std::string ending = path.substr(
        path.find_last_of("./") == std::string::npos ? path.size() : path.find_last_of("./"));
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ending == ".gif") return GifCodec();
    if (ending == ".png" || ending == ".apng") return ApngCodec();
    return nullptr;
}

bool Recorder::Open(const std::string& path, std::string& error) {
    codec_ = RecordingCodecFor(path);
    if (codec_ == nullptr) {
        error = "a recording is a .gif, .png or .apng file";
        return false;
    }
    path_ = path;
    if (!out_.Open(path, error)) return false;
    file_ = out_.File();
    failure_.clear();
    started_ = false;
    return true;
}

void Recorder::Start(int width, int height, unsigned threads, bool keepPace) {
    if (Recording() || file_ == nullptr) return;  // already recording, or nothing open
    width_ = width;
    height_ = height;
    started_ = true;
    goodSize_ = 0;
    added_ = claimed_ = written_ = 0;
    finishing_ = writing_ = hurry_ = false;
    keepPace_ = keepPace;
    recording_ = true;
    threads = std::min(threads, 16u);
    queuedBytes_ = 0;
    ring_.assign(codec_->RingSize(threads), Slot{});
    inline_.codec = codec_->NewEncoder();

    std::vector<std::uint8_t> start;
    std::string error;
    if (!codec_->Start(width, height, ring_.size(), keepPace, start, error))
        Fail(error);
    else if (!Write(start.data(), start.size()) || std::fflush(file_) != 0)
        Fail(std::strerror(errno));
    else
        goodSize_ = std::ftell(file_);
    keep_ = HostKeepOnForcedEnd(file_, out_.PartialPath(), path_);
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back(&Recorder::Work, this);
}

bool Recorder::Add(const Framebuffer& screen, bool late) {
    std::unique_lock lock(mutex_);
    // Frame n goes where frame n - size was, which frame n - size + 1 is encoded against.
    space_.wait(lock, [&] {
        return (added_ + 1 < written_ + ring_.size() &&
                queuedBytes_ < RecordingCodec::kQueuedBytes) ||
               !failure_.empty();
    });
    if (!failure_.empty()) return false;
    Slot& slot = ring_[added_ % ring_.size()];
    lock.unlock();  // no encoder touches this slot until it is counted in
    std::string error;
    std::size_t held = 0;
    const bool ok = codec_->Put(added_, screen, held, error);
    lock.lock();
    if (!ok) {
        failure_ = error;
        work_.notify_all();
        space_.notify_all();
        return false;
    }
    slot.encoded = false;
    slot.late = late;
    slot.held = held;
    queuedBytes_ += held;
    ++added_;
    if (workers_.empty()) return EncodeNext(lock, inline_);
    work_.notify_one();
    return true;
}

void Recorder::Work() {
    Encoder encoder;
    encoder.codec = codec_->NewEncoder();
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
    // Compressed for size unless the run must end now, or the frame came late, or it keeps
    // pace and the encoders are behind it.
    const bool dense = !hurry_ && !slot.late && !(keepPace_ && added_ - n > kBehind);
    lock.unlock();
    std::string error;
    const bool ok = codec_->Encode(n, dense, *encoder.codec, encoder.bytes, error);
    lock.lock();
    if (!ok) {
        if (failure_.empty()) failure_ = error.empty() ? "the encoder failed" : error;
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
        // A forced end under way: it keeps what was written; this frame waits for the end.
        while (!HostKeptWriteBegins(keep_)) HostSleep(0.01);
        const bool ok = Write(slot.bytes.data(), slot.bytes.size()) && std::fflush(file_) == 0;
        HostKeptWriteEnds(keep_);
        const std::string why = ok ? "" : std::strerror(errno);
        lock.lock();
        if (!ok) {
            failure_ = why;
            work_.notify_all();
            space_.notify_all();
            break;
        }
        goodSize_ = std::ftell(file_);
        queuedBytes_ -= slot.held;
        ++written_;
        KeepOnForcedEnd();
        space_.notify_one();
    }
    writing_ = false;
}

// What is written so far, ended as the file would be after it, for a process ended at once.
void Recorder::KeepOnForcedEnd() const {
    if (keep_ < 0) return;
    const RecordingCodec::Ending ending = codec_->EndAfter(written_);
    const std::string line = "record: ended at once: " + Printable(path_) + " keeps its first " +
                             std::to_string(written_) + (written_ == 1 ? " frame" : " frames");
    HostPublishForcedEndKeep(
        keep_, {goodSize_,
                {reinterpret_cast<const char*>(ending.trailer.data()), ending.trailer.size()},
                {reinterpret_cast<const char*>(ending.patch.data()), ending.patch.size()},
                ending.patchAt,
                line});
}

void Recorder::WriteEnding(std::FILE* file) const {
    const RecordingCodec::Ending ending = codec_->EndAfter(written_);
    std::fwrite(ending.trailer.data(), 1, ending.trailer.size(), file);
    if (ending.patchAt >= 0 && std::fseek(file, ending.patchAt, SEEK_SET) == 0)
        std::fwrite(ending.patch.data(), 1, ending.patch.size(), file);
    std::fseek(file, 0, SEEK_END);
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
    // A forced end while this finishes writes the same ending as it does, so the recording
    // stays kept until it is in place; not while a failed one is cut back and opened anew.
    struct Forget {
        int& keep;
        ~Forget() {
            HostForgetOnForcedEnd(keep);
            keep = -1;
        }
    } forget{keep_};
    if (!failure_.empty()) {
        HostForgetOnForcedEnd(keep_);
        keep_ = -1;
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
        WriteEnding(file);
        if (std::fflush(file) != 0 || std::ferror(file)) failure_ = std::strerror(errno);
    }
    if (failure_.empty()) return out_.Commit(error) || drop(false);
    error = "cannot write " + Printable(path_) + ": " + failure_;
    if (goodSize_ == 0) return drop(false);
    // Cut back to the last whole frame and end the file there: what was recorded is kept.
    std::string why;
    if (out_.CutBack(goodSize_, why)) {
        WriteEnding(out_.File());
        if (out_.Commit(why)) return false;
    }
    return drop(false);
}
