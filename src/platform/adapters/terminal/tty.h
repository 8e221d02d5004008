// The controlling terminal as the terminal adapter drives it: raw mode and back, reads and
// non-blocking writes, its size, and the signals of a terminal session (resize, suspend and
// resume, a crash), and tmux's answers about the pane it runs in. POSIX only: the adapter's one
// contact with the operating system.
#pragma once

#include <string>
#include <string_view>

// Opens /dev/tty for reading and writing. False, with the reason, when there is none.
bool TtyOpen(std::string& error);
void TtyClose();

// Raw mode: no echo, no line editing, no output processing, no flow control; Ctrl+C, Ctrl+Z and
// Ctrl+\ still raise their signals. The modes found first are what TtyCooked puts back, and
// what the host's forced end puts back too.
void TtyRaw();
void TtyCooked();

struct TtySize {
    int cols = 0, rows = 0;
    int width = 0, height = 0;  // the text area in pixels; 0 when the terminal does not say
};
TtySize TtyGetSize();

// Bytes waiting on the terminal, waiting up to `timeout` seconds for the first; "" if none.
std::string TtyRead(double timeout);
// Writes as much of `bytes` as the terminal takes now, without waiting; returns how much.
std::size_t TtyWriteSome(std::string_view bytes);
// Waits up to `timeout` seconds until the terminal takes more output.
bool TtyWaitWritable(double timeout);
// Whether the terminal has gone (the line hung up): nothing written reaches it any more.
bool TtyGone();

// Watches the session's signals while the adapter draws (before raw mode, so that none finds the
// terminal raw with nothing to put it back): SIGWINCH, SIGTSTP and SIGCONT are noted for
// TtyTakeEvents. A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), or the host ending the
// process at once, writes `restore` and puts the modes back before the process dies as it
// would. Called again once `restore` is known.
void TtyWatchSignals(std::string_view restore);
void TtyStopWatching();

enum TtyEvent : int { kTtyResized = 1, kTtySuspend = 2, kTtyResumed = 4 };
// The events noted since the last call, as a set of TtyEvent bits.
int TtyTakeEvents();
// Notes a suspend as SIGTSTP would: Ctrl+Z reported as a key (kitty's keyboard protocol) raises
// no signal.
void TtyNoteSuspend();
// Stops the process group as Ctrl+Z would have (the caller has put the terminal back first);
// returns once the shell continues it.
void TtySuspend();

// What tmux says of the pane the program runs in (TMUX_PANE): `tmux display-message -p` of
// `format`, its first line; "" if there is no such pane or tmux does not answer within
// `seconds`.
std::string TtyAskTmux(const char* format, double seconds);
