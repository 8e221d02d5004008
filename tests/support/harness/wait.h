// Waiting for what an end-to-end test checks: a condition polled until it holds or a deadline
// passes, never a fixed sleep and one look. A loaded machine is slow, not wrong, so deadlines
// are generous; a test that waits out its deadline has seen the fault and says what it saw.
#pragma once

#include <chrono>
#include <thread>

// How long an end-to-end check waits for what it expects: anything the program or a real
// terminal, server or daemon does in well under a second on an idle machine.
constexpr double kPatience = 30;

// Polls `done` every `every` until it returns true or `seconds` have passed; whether it held.
// `done` is asked once more at the deadline, so a slow last step still counts.
template <typename Done>
bool WaitUntil(double seconds, Done&& done,
               std::chrono::milliseconds every = std::chrono::milliseconds(50)) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(every);
    }
}
