// The key-script sink: GLOBE_KEYS entries typed into the keyboard buffer when their frame begins,
// in script order; the break key noted as the signal would. Made by the binary's sink table.
#include "console_feed.h"
#include "frame_sink.h"

namespace {

class KeyReplay final : public FrameSink {
  public:
    void Reset(const std::vector<ScriptKey>& keys) {
        keys_ = &keys;
        typed_ = 0;
    }
    void FrameBegins(std::uint64_t frame) override {
        while (typed_ < keys_->size() && (*keys_)[typed_].frame <= frame) {
            const ScriptKey& key = (*keys_)[typed_++];
            if (key.isBreak)
                NoteBreak();
            else
                QueueKey(key);
        }
    }

  private:
    const std::vector<ScriptKey>* keys_ = nullptr;
    std::size_t typed_ = 0;  // how many of the script's keys have been typed so far
};

}  // namespace

FrameSink* MakeKeyReplay(const RunSettings& settings) {
    static KeyReplay sink;
    if (settings.keys.empty()) return nullptr;
    sink.Reset(settings.keys);
    return &sink;
}
