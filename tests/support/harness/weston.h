// Debian's weston for the end-to-end tests: a compositor of its own (nested in an X server, or
// headless), with its own runtime folder and socket, ended with everything it started.
#pragma once

#include <map>
#include <string>

// weston on `backend`, in a session of its own so that it and its helper clients (the shell,
// the keyboard) end together, also when a test fails. Its desktop is `background` (0xAARRGGBB).
class Weston {
  public:
    // With `outputs` above 1, that many outputs of 800x600 (weston's x11 backend: a window
    // each, titled "Weston Compositor - screenN").
    Weston(const std::string& backend, const std::string& display, unsigned background = 0xff123456,
           int outputs = 1);
    ~Weston();
    bool Ready() const { return ready_; }
    // A Wayland client's environment on this compositor: no X display, only Wayland.
    std::map<std::string, std::string> Env() const;

  private:
    std::string dir_, runtime_;
    int pid_ = -1;
    bool ready_ = false;
};
