// The animated PNG recording codec: each frame packed at the frame boundary against the one
// before it (quick), then compressed for size by an encoder (slow); so its ring holds seconds
// of packed frames while the encoders catch up (apng_frames.h).
#include "platform/capture/apng_frames.h"
#include "platform/capture/recording_codec.h"
#include "platform/core/pixels.h"

namespace {

// Ten seconds at 60 frames a second.
constexpr std::size_t kApngRing = 600;

class Apng final : public RecordingCodec {
  public:
    bool Start(int width, int height, std::size_t ring, bool keepsPace,
               std::vector<std::uint8_t>& out, std::string& error) override {
        width_ = width;
        height_ = height;
        layout_ = keepsPace ? kApngQuick : kApngSmallest;
        slots_.assign(ring, ApngPacked{});
        last_.assign(static_cast<std::size_t>(width) * height, 0);
        current_.assign(last_.size(), 0);
        return ApngFileStart(width, height, layout_, out, error);
    }

    std::size_t RingSize(unsigned threads) const override { return threads == 0 ? 2 : kApngRing; }

    bool Put(std::uint64_t n, const Framebuffer& screen, std::size_t& held,
             std::string& error) override {
        CopyRows(screen, current_.data());
        ApngPacked& slot = slots_[n % slots_.size()];
        const bool ok = packer_.Pack(n == 0 ? nullptr : last_.data(), current_.data(), width_,
                                     height_, layout_, slot, error);
        last_.swap(current_);
        held = slot.rows.size();
        return ok;
    }

    struct ApngEncoderState final : Encoder {
        ApngEncoder apng;
    };
    std::unique_ptr<Encoder> NewEncoder() const override {
        return std::make_unique<ApngEncoderState>();
    }

    bool Encode(std::uint64_t n, bool dense, Encoder& encoder, std::vector<std::uint8_t>& out,
                std::string& error) const override {
        return static_cast<ApngEncoderState&>(encoder).apng.Frame(slots_[n % slots_.size()], n,
                                                                  layout_, dense, out, error);
    }

    // The trailer, and the frame count filled in in the animation control.
    Ending EndAfter(std::uint64_t frames) const override {
        return {ApngTrailer(), ApngFrameCount(static_cast<std::uint32_t>(frames)),
                kApngControlOffset};
    }

  private:
    int width_ = 0, height_ = 0;
    ApngLayout layout_ = kApngSmallest;
    std::vector<ApngPacked> slots_;
    // The frame loop's packer, the frame added last and the one being added.
    ApngPacker packer_;
    std::vector<std::uint8_t> last_, current_;
};

}  // namespace

std::unique_ptr<RecordingCodec> ApngCodec() {
    return std::make_unique<Apng>();
}
