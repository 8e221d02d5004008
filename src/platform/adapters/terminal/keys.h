// The keyboard through a terminal: the bytes and escape sequences terminals send for keys, turned
// into what the PC keyboard delivered, by the same modifier rules as the window. A lone Esc is told
// from the start of a sequence by a short wait. Unit-tested as a table of byte strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pc_keys.h"

// How long an Esc waits for the rest of a sequence before it counts as the Esc key.
inline constexpr double kEscWait = 0.05;

class KeyDecoder {
  public:
    // Bytes read at `now`; each whole key is appended to `keys`.
    void Feed(std::string_view bytes, double now, std::vector<PcKey>& keys);
    // A sequence still incomplete kEscWait after its Esc was read is what was typed so far:
    // Esc alone, or Alt with the key after it.
    void Expire(double now, std::vector<PcKey>& keys);
    // Whether bytes are waiting for the rest of their sequence, and until when.
    bool Waiting() const { return !pending_.empty(); }
    double Deadline() const { return since_ + kEscWait; }

  private:
    // Decodes from the front of pending_; returns the bytes used, 0 if more are needed.
    std::size_t DecodeOne(bool expired, std::vector<PcKey>& keys);

    std::string pending_;
    double since_ = 0;
};
