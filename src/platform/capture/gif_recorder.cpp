// giflib encoding of the recording: a 32-entry colour map (the 16 default colours, then index 16
// as the transparent one), a loop-forever extension, and after the first frame only the
// rectangle that changed, its unchanged pixels transparent and left in place (no disposal).
#include "platform/capture/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr std::size_t kQueue = 4;
constexpr GifPixelType kTransparent = 16;

}  // namespace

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
    ioError_.clear();
    return true;
}

void GifRecorder::Start(int width, int height) {
    if (worker_.joinable() || file_ == nullptr) return;  // already recording, or nothing open
    width_ = width;
    height_ = height;
    first_ = true;
    goodSize_ = 0;
    head_ = count_ = 0;
    finishing_ = false;
    slots_.assign(kQueue, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height));
    previous_.assign(static_cast<std::size_t>(width) * height, 0);

    int error = 0;
    gif_ = EGifOpen(this, Output, &error);
    if (gif_ == nullptr) {
        Fail(GifErrorString(error));
    } else {
        EGifSetGifVersion(gif_, true);
        GifColorType colours[32] = {};
        for (int i = 0; i < 16; ++i)
            colours[i] = {kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b};
        ColorMapObject* map = GifMakeMapObject(32, colours);
        static const GifByteType kLoop[3] = {1, 0, 0};  // repeat forever
        const bool ok = map != nullptr &&
                        EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK &&
                        EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
                        EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_OK &&
                        EGifPutExtensionTrailer(gif_) == GIF_OK && std::fflush(file_) == 0;
        GifFreeMapObject(map);
        if (ok)
            goodSize_ = std::ftell(file_);
        else
            Fail(ioError_.empty() ? std::strerror(errno) : ioError_);
    }
    worker_ = std::thread(&GifRecorder::Work, this);
}

bool GifRecorder::Add(const Framebuffer& screen) {
    std::unique_lock lock(mutex_);
    // The disk is behind: the frame loop waits here rather than losing a frame.
    changed_.wait(lock, [&] { return count_ < slots_.size() || !failure_.empty(); });
    if (!failure_.empty()) return false;
    std::vector<std::uint8_t>& slot = slots_[(head_ + count_) % slots_.size()];
    for (int y = 0; y < height_; ++y)
        std::memcpy(slot.data() + static_cast<std::size_t>(y) * width_,
                    screen.pixels + static_cast<std::size_t>(y) * screen.pitch,
                    static_cast<std::size_t>(width_));
    ++count_;
    changed_.notify_all();
    return true;
}

void GifRecorder::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return count_ > 0 || finishing_; });
        if (count_ == 0) return;  // finishing with nothing left
        std::vector<std::uint8_t>& frame = slots_[head_];
        lock.unlock();
        if (failure_.empty()) Encode(frame);  // only this thread sets failure_ while running
        lock.lock();
        head_ = (head_ + 1) % slots_.size();
        --count_;
        changed_.notify_all();
    }
}

void GifRecorder::Encode(std::vector<std::uint8_t>& frame) {
    // The rectangle that changed since the last frame; 1x1 when nothing did (never drop a frame).
    PixelRect part{0, 0, width_ - 1, height_ - 1};
    if (!first_) {
        part = ChangedRect(previous_.data(), frame.data(), width_, height_, width_);
        if (part.Empty()) part = {0, 0, 0, 0};
    }
    const auto [left, top, right, bottom] = part;
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, kGifFrameDelay,
                             first_ ? NO_TRANSPARENT_COLOR : kTransparent};
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&gcb, extension);
    const int w = right - left + 1, h = bottom - top + 1;
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
                  GIF_OK &&
              EGifPutImageDesc(gif_, left, top, w, h, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    for (int y = top; ok && y <= bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width_;
        for (int x = left; x <= right; ++x) {
            const std::uint8_t now = frame[row + x] & 0x0F;
            line[static_cast<std::size_t>(x - left)] =
                !first_ && frame[row + x] == previous_[row + x] ? kTransparent : now;
        }
        ok = EGifPutLine(gif_, line.data(), w) == GIF_OK;
    }
    if (ok && std::fflush(file_) != 0 && ioError_.empty()) ioError_ = std::strerror(errno);
    if (!ok || !ioError_.empty()) {
        Fail(ioError_.empty() ? "the GIF encoder failed" : ioError_);
        return;
    }
    goodSize_ = std::ftell(file_);
    previous_.swap(frame);  // the slot's old contents are overwritten by the next Add anyway
    first_ = false;
}

bool GifRecorder::Write(const void* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, file_) == count) return true;
    if (ioError_.empty()) ioError_ = std::strerror(errno);
    return false;
}

int GifRecorder::Output(GifFileType* gif, const std::uint8_t* bytes, int count) {
    auto* self = static_cast<GifRecorder*>(gif->UserData);
    // After a failed write nothing more goes out, so the file can be cut back cleanly.
    if (self->file_ == nullptr || !self->ioError_.empty()) return 0;
    return self->Write(bytes, static_cast<std::size_t>(count)) ? count : 0;
}

void GifRecorder::Fail(const std::string& why) {
    std::lock_guard lock(mutex_);
    failure_ = why.empty() ? "write failed" : why;
    changed_.notify_all();
}

bool GifRecorder::Finish(std::string& error) {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
            changed_.notify_all();
        }
        worker_.join();
    }
    if (file_ == nullptr) return true;
    const bool started = !slots_.empty();
    if (gif_ != nullptr) {
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);  // writes the trailer through Output, unless a write failed
        gif_ = nullptr;
        if (!ioError_.empty() && failure_.empty()) failure_ = ioError_;
    }
    bool ok = failure_.empty() && std::fflush(file_) == 0;
    if (std::fclose(file_) != 0) ok = false;
    if (!ok && failure_.empty()) failure_ = std::strerror(errno);
    file_ = nullptr;
    slots_.clear();
    std::error_code ec;
    if (!started) {
        std::filesystem::remove(path_, ec);  // opened, but graphics never started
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
            std::fputc(';', f);
            std::fclose(f);
        }
    }
    return false;
}
