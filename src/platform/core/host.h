// What a host implements: the operating system as the portable core sees it — text screen,
// diagnostics, command line and settings lookup, the way out, clock and sleep, new files, the
// break signals and the key log. One host per binary, chosen at link time (hosts/posix,
// hosts/windows, hosts/browser; hosts/cli is the command line the desktop hosts share).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct Setting;

// Called by StartConsole, once, before anything else is opened: opens any closed standard
// descriptor on /dev/null, opens the text screen (the controlling terminal, else standard error;
// never standard output) and starts watching the break signals, which call NoteBreak. A signal
// inherited as ignored stays ignored. A write to a pipe whose reader has gone, or past the file
// size limit, just fails.
void HostStart();

// Called by the console service: bytes (UTF-8) onto the text screen, as they are.
void HostWriteTextScreen(std::string_view bytes);

// Called by the console service when it acts on the break: whether the text screen has shown
// it already — a terminal that echoes control characters prints "^C" itself as Ctrl+C typed
// there raises the signal — so that only the line end is left to write.
bool HostBreakEchoed();

// Called by the graphics service for --video list: text on standard output, as it is. If it
// cannot be written, a line and status 3, or a quiet end where the reader has gone (| head).
void HostPrint(std::string_view text);

// Called by any part of the platform: one line "globe: MESSAGE" on standard error.
void HostDiagnostic(std::string_view message);
// The same from a signal handler: only async-signal-safe calls.
void HostSignalDiagnostic(const char* message);

// Called by the graphics service while it finds and opens an adapter: what the libraries it
// loads write on standard output and error (X11, Wayland and GL complaints) goes nowhere, so
// that a start that fails leaves only the report on the text screen. The program's own
// diagnostics and text still reach their places. Put back by quiet = false and on every exit.
void HostQuietLibraries(bool quiet);

// Called by StartGraphics before the settings are read: the program's command line, each option
// standing for one setting of `table`. --help and --version answer on standard output and end with
// 0; a bad command line ends with a `globe:` line and status 2. No arguments: nothing changes.
void HostReadCommandLine(const std::vector<const Setting*>& table);

// The option that gave the setting `name` on the command line, or nullptr; so that a message
// about a bad value can name what the user typed.
const char* HostOptionGiven(const char* name);

// Called by the settings reader: the value of a setting by its environment name, or nullptr. An
// option given on the command line wins over its environment variable.
const char* HostSetting(const char* name);

// The names of the environment's variables that start with GLOBE_ (a web page: none), so that
// one no setting reads can be named.
std::vector<std::string> HostSettingNamesGiven();

// The value of a variable of the environment that is not one of the program's settings (TMUX,
// DISPLAY, XSCREENSAVER_WINDOW), or nullptr. Never an option's.
const char* HostEnvironment(const char* name);

// Runs any exit hooks still pending (exit_hooks.h), stops watching the break signals and ends with
// status & 0xFF.
[[noreturn]] void HostExit(int status);

// Where the process can be ended at once (a second break signal, or none of the exit hooks done
// within a few seconds of the first), `restore` is called first: only async-signal-safe calls,
// to put back what a user would otherwise be left with (a terminal's modes). A few at most.
void HostOnForcedEnd(void (*restore)());

// What a file being written (a recording) keeps if the process is ended at once: its first
// `size` bytes, then `trailer` at their end and `patch` over the bytes at `patchAt` (-1: none);
// it is then put at its name, and `line` (a `globe:` line's text) says so. Published after each
// whole part; until the first, a forced end removes the file. HostKeepOnForcedEnd returns the
// handle (-1 where a forced end keeps nothing: too many at once, or not on this host);
// HostForgetOnForcedEnd is called before the file is finished or abandoned. A trailer and a
// patch are 32 bytes at most.
struct ForcedEndKeep {
    long size = 0;
    std::string_view trailer, patch;
    long patchAt = -1;
    std::string_view line;
};
int HostKeepOnForcedEnd(std::FILE* file, const std::string& partial, const std::string& path);
void HostPublishForcedEndKeep(int handle, const ForcedEndKeep& keep);
void HostForgetOnForcedEnd(int handle);
// True once a forced end has begun (on another thread, perhaps): what would put a file in place
// now waits for the end instead, so that the two never both rename it.
bool HostEndingAtOnce();
// Around each write of the file kept (`handle`): a forced end waits for a write under way before
// it cuts the file, so that no write lands after its ending. False: a forced end has begun, and
// nothing may be written (the process ends at once).
bool HostKeptWriteBegins(int handle);
void HostKeptWriteEnds(int handle);

// How many processors this process may run on (at least 1), for pools of worker threads.
unsigned HostProcessors();

// Monotonic seconds, and a pause of at least `seconds` (a wait that yields the processor).
double HostNow();
void HostSleep(double seconds);

// Creates `path` only if nothing is there yet (never overwrites, never follows a link there);
// with `opened`, the new file is handed over open for writing, so that nothing can stand in its
// place between creating and opening it, and it is marked as being written (HostRemoveIfStale)
// until it is closed. `error` is the system's reason alone.
enum class NewFile { Created, Exists, Failed };
NewFile HostCreateNewFile(const std::string& path, std::string& error,
                          std::FILE** opened = nullptr);
// Removes the file at `path` if it was made open by HostCreateNewFile and no process has it open
// now (left by a run that was killed); true if it did.
bool HostRemoveIfStale(const std::string& path);
// Where an open file is now (its folder may have been renamed since it was opened); "" if that
// cannot be told.
std::string HostOpenFilePath(std::FILE* file);
// Makes the folder (and its parents) if missing and checks that files can be made in it.
bool HostPrepareFolder(const std::string& dir, std::string& error);
// Whether the file (a device, say) can be opened for reading and writing.
bool HostCanReadWrite(const char* path);

// GLOBE_KEYLOG: opened by StartGraphics; every character NextKey returns is logged in decimal,
// one per line. Logging before a log is open does nothing. A file is written beside its name
// and put in place when the process ends (whole_file.h), if any key was logged: a run that read
// none leaves the name as it was. A FIFO or a device there is written as it is. False, with the
// reason, once a write failed: the log then ends at its last whole line.
bool HostOpenKeyLog(const std::string& path, std::string& error);
bool HostLogKey(unsigned char key, std::string& error);
