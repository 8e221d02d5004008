// Debian's sway for the end-to-end tests: a wlroots compositor on its headless backend, with
// outputs of the sizes asked for, its own runtime folder and socket, run as an unprivileged
// user when the tests run as root (sway refuses root), ended with everything it started.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/still_frame.h"

class Sway {
  public:
    // Outputs HEADLESS-1, HEADLESS-2, ... of these sizes ("1920x1080"), side by side.
    explicit Sway(const std::vector<std::string>& outputs);
    ~Sway();
    bool Ready() const { return ready_; }
    int Pid() const { return pid_; }
    // A Wayland client's environment on this compositor: no X display, only Wayland.
    std::map<std::string, std::string> Env() const;
    // swaymsg COMMAND (one word each); what it printed.
    std::string Message(const std::string& command) const;
    // The output's picture, read back with grim; false if there is none.
    bool Grab(const std::string& output, Screenshot& shot) const;

  private:
    std::string dir_, runtime_, socket_, ipc_;
    int pid_ = -1;
    bool ready_ = false;
};
