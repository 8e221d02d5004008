// The GIF recording codec: each frame copied whole into its slot, encoded by giflib against the
// one before it (gif_frames.h). A small ring: a GIF frame encodes in well under a frame's time.
#include "platform/capture/gif_frames.h"
#include "platform/capture/recording_codec.h"
#include "platform/core/pixels.h"

namespace {

class Gif final : public RecordingCodec {
  public:
    bool Start(int width, int height, std::size_t ring, bool, std::vector<std::uint8_t>& out,
               std::string& error) override {
        width_ = width;
        height_ = height;
        slots_.assign(ring, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height));
        return GifFileStart(width, height, out, error);
    }

    // Room for every encoder's frame and the one before it, and for the frame loop to go on.
    std::size_t RingSize(unsigned threads) const override { return 2 * threads + 2; }

    bool Put(std::uint64_t n, const Framebuffer& screen, std::size_t& held, std::string&) override {
        CopyRows(screen, slots_[n % slots_.size()].data());
        held = 0;  // the ring's own, allocated at the start
        return true;
    }

    std::unique_ptr<Encoder> NewEncoder() const override { return std::make_unique<Encoder>(); }

    bool Encode(std::uint64_t n, bool, Encoder&, std::vector<std::uint8_t>& out,
                std::string& error) const override {
        const std::uint8_t* previous = n == 0 ? nullptr : slots_[(n - 1) % slots_.size()].data();
        if (GifFrame(previous, slots_[n % slots_.size()].data(), width_, height_, out, error))
            return true;
        if (error.empty()) error = "the GIF encoder failed";
        return false;
    }

    Ending EndAfter(std::uint64_t) const override { return {{kGifTrailer}, {}, -1}; }

  private:
    int width_ = 0, height_ = 0;
    std::vector<std::vector<std::uint8_t>> slots_;
};

}  // namespace

std::unique_ptr<RecordingCodec> GifCodec() {
    return std::make_unique<Gif>();
}
