// Files that appear under their name only when whole: written under a new name of their own
// beside it and renamed over it at the end, so the name keeps what it held until then (after a
// failure, a kill or a second run to the same name), and a link there is replaced, never written
// through. Also the run's register of the names its outputs take, so two never share one.
#pragma once

#include <cstdio>
#include <string>

class WholeFile {
  public:
    WholeFile() = default;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    ~WholeFile() { Abandon(); }

    // Creates PATH.partial (or PATH.partial1, ... where that is taken; shortened where too long),
    // opened for writing, and removes those that killed runs left; false with the reason alone.
    // Refuses a name where NotAFileToReplace says why: replacing what stands there would lose it.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    std::FILE* File() const { return file_; }
    const std::string& Path() const { return path_; }
    const std::string& PartialPath() const { return partial_; }

    // Flushes and closes the file, then puts it in place of whatever is at the name; false with
    // the reason, and then the partial file is gone and the name keeps what it held.
    bool Commit(std::string& error);
    // After a failed write: the file closed (what its buffer held is dropped), cut back to its
    // first `size` bytes and opened again at its end. False, with the reason, if it cannot be.
    bool CutBack(long size, std::string& error);
    // Closes and removes the partial file: the name keeps what it held.
    void Abandon();

  private:
    std::string WhereNow() const;  // the partial file's path now

    std::string path_, partial_;
    std::FILE* file_ = nullptr;
};

// Why a whole file may not replace what stands at `path`, its links followed: a FIFO, a device, a
// socket or a folder there, or a descriptor the process has open (/dev/stdout); nullptr where it
// may (nothing there, a file, a link to a file or to nothing: the link is replaced).
const char* NotAFileToReplace(const std::string& path);

// The run's outputs: ClaimOutput notes that `what` (a setting as the user gave it, say) writes
// `path`; false, with the other output's description in `clash`, when another output of this run
// writes the same file. ClaimOutputFolder notes a folder whose names PREFIXdigits.EXT one output
// writes (snapshots): a file claimed there with such a name clashes too. ForgetOutputs starts a
// new run's register.
bool ClaimOutput(const std::string& path, const std::string& what, std::string& clash);
bool ClaimOutputFolder(const std::string& dir, const std::string& prefix, const std::string& ext,
                       const std::string& what, std::string& clash);
bool OutputClaimed(const std::string& path);
void ForgetOutputs();
