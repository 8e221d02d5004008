// The keyboard through a terminal: the bytes and escape sequences terminals send for keys (legacy
// and kitty's keyboard protocol), turned into what the PC keyboard delivered, by the same modifier
// rules as the window. A lone Esc is told from the start of a sequence by a short wait.
// Unit-tested as a table of byte strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pc_keys.h"

// How long an Esc waits for the rest of a sequence before it counts as the Esc key.
inline constexpr double kEscWait = 0.05;
// A terminal's answer that comes late (an APC or DCS string, after the start's questions gave up
// on it) is no key: it is waited for to end this long and dropped whole, also when it never ends
// or grows past kMaxAnswer bytes.
inline constexpr double kAnswerStringWait = 1.0;
inline constexpr std::size_t kMaxAnswer = 4096;

// A key read: one for the program, or one the platform keeps. Where the terminal reports them
// (kitty's keyboard protocol), Pause holds the run, Ctrl+Pause, Ctrl+Scroll Lock, Ctrl+C and
// Ctrl+\ break it and Ctrl+Z suspends it, as the terminal's own line discipline does otherwise.
struct TerminalKey {
    enum class Action { Key, Hold, Break, Suspend } action = Action::Key;
    PcKey key;
};

class KeyDecoder {
  public:
    // Bytes read at `now`; each whole key is appended to `keys`.
    void Feed(std::string_view bytes, double now, std::vector<TerminalKey>& keys);
    // A sequence still incomplete kEscWait after its Esc was read is what was typed so far:
    // Esc alone, or Alt with the key after it.
    void Expire(double now, std::vector<TerminalKey>& keys);
    // Whether bytes are waiting for the rest of their sequence, and until when.
    bool Waiting() const { return !pending_.empty(); }
    double Deadline() const { return since_ + (InAnswer() ? kAnswerStringWait : kEscWait); }

  private:
    // Decodes from the front of pending_; returns the bytes used, 0 if more are needed.
    std::size_t DecodeOne(bool expired, std::vector<TerminalKey>& keys);
    // Whether pending_ is a terminal's answer string under way: Esc, _ or P, and more.
    bool InAnswer() const {
        return pending_.size() > 2 && pending_[0] == '\033' &&
               (pending_[1] == '_' || pending_[1] == 'P');
    }

    std::string pending_;
    double since_ = 0;
    // An answer dropped before its end: what follows of it is dropped too, until an Esc or a
    // pause of kAnswerStringWait.
    bool skipping_ = false;
    double lastBytes_ = 0;  // when bytes last arrived
};
