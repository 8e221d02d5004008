// Runs the real globe binary for the end-to-end tests and benchmarks: a clean environment without
// any display, a fresh session (no controlling terminal unless a pseudo-terminal is asked for),
// its output captured; waiting with a time limit, killing, and what the run cost.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct RunResult {
    int exitStatus = -1;  // exit status, or -1 if the process died by a signal
    int signal = 0;
    std::string out, err;
    std::string tty;            // what reached the pseudo-terminal, when one was used
    bool ttyModesKept = false;  // that terminal's modes at the end are the ones it started with
    double peakMb = 0;
};

struct RunOptions {
    std::vector<std::string> program;        // what runs (a loader and a program, say); empty:
                                             // the globe binary
    std::vector<std::string> args;           // the command line after the program's name
    std::map<std::string, std::string> env;  // added to a minimal PATH/HOME environment (and
                                             // GLOBE_PRESENT, if the test process has it)
    bool withTerminal = false;               // give the process a pseudo-terminal of its own
    bool cookedTerminal = false;        // that terminal as a shell leaves it (echo, ^C), not raw
    bool terminalStopsReading = false;  // that terminal full before the program writes, and
                                        // not read while it runs (a stalled link)
    // Bytes typed on that terminal, each this many seconds after the start.
    std::vector<std::pair<double, std::string>> typed;
    bool ignoreSigint = false;  // start it with SIGINT ignored, as nohup would
    // Called in the test while the process runs, with its pid; the test may signal it.
    std::function<void(int pid)> whileRunning;
    int timeoutSeconds = 60;
    std::string workingDir;      // where it runs; empty: a fresh temporary folder
    long fileSizeLimit = 0;      // bytes any file it writes may reach (0: no limit), as a full disk
    std::vector<int> closedFds;  // standard descriptors it starts with closed
    bool stderrToDeadPipe = false;  // standard error a pipe whose reader has gone
    bool stderrToFullPipe = false;  // standard error a full pipe whose reader never reads
    bool stdoutToDeadPipe = false;  // standard output a pipe whose reader has gone (| head)
};

RunResult RunGlobe(const RunOptions& options);

// A fresh, empty folder for one test's snapshots; removed again by the caller.
std::string MakeTempDir(const std::string& tag);

// A file's bytes ("" if it cannot be read); a GLOBE_KEYLOG file as its codes; what a shell
// command writes on standard output.
std::string ReadAll(const std::string& path);
std::vector<int> ReadKeyLog(const std::string& path);
std::string ShellOutput(const std::string& command);

// Waits up to `seconds` for a file to appear.
bool WaitForFile(const std::string& path, double seconds);

// What every process a test starts carries in its environment, whatever else it is given:
// GLOBETEST_OWNER (this test process's pid) and GLOBETEST_RUN (the whole run's mark, when the
// run set one). By these, and never by name, a test's processes are told from anyone else's.
std::vector<std::string> TestMarks();
// Ends (SIGKILL) every process still carrying this test process's mark after a moment's grace,
// and names them ("pid:name"): the processes a test started and did not end.
std::vector<std::string> EndOwnProcesses();
// The processes carrying this test process's mark whose command line (its words joined by
// spaces) starts with `commandStart`: a program the test's own daemon started, found by the
// mark, never by name alone.
std::vector<int> OwnProcessesRunning(const std::string& commandStart);

// Whether process `pid` has a handler for `signal` now (its SigCgt): a program is up to the
// point where that signal does what the program makes of it.
bool CatchesSignal(int pid, int signal);

// Starts argv[0] with `env` and the test marks (nothing else inherited); returns its pid.
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env);

struct ExitInfo {
    int status = -1;  // exit status, or -1 if it died by a signal or was killed
    int signal = 0;
    bool timedOut = false;     // killed after the time limit
    double cpuSeconds = 0;     // user + system
    double systemSeconds = 0;  // the kernel's share of cpuSeconds
    double peakMb = 0;         // largest resident set
};

// Waits for pid to end; after `timeoutSeconds` kills it with SIGKILL.
ExitInfo WaitForExit(int pid, double timeoutSeconds);
