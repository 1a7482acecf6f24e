#pragma once

// The core's one child-process runner. A program is started directly (no shell, no PATH lookup) with exactly the
// environment given, standard input on the null device (or the bytes given, or a terminal of its own), every other
// descriptor closed and its own process group; its output is captured through pipes.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// A child's whole environment by variable name: each name once, passed in this (byte) order.
using Environment = std::map<std::string, std::string>;

// This process's environment now. An entry without "=" is skipped; of a name given twice the first counts, as for
// getenv. Reading races with setenv in another thread (the core never calls setenv).
Environment currentEnvironment();

// Sets or replaces one variable. A name that is empty or holds "=" or NUL, or a value holding NUL, throws
// std::invalid_argument.
void setVariable(Environment& environment, const std::string& name, const std::string& value);

// Where one of the child's output streams goes.
enum class Sink {
    capture,  // into the result (`output` or `errorOutput`)
    discard,  // the null device
    output,   // standard error only: into the same pipe as standard output, in the order written
};

struct ProcessResult {
    std::optional<int> exitStatus;  // the program exited with this status
    std::optional<int> exitSignal;  // or this signal ended it
    bool timedOut = false;          // the time limit passed and the run was stopped
    bool cancelled = false;         // a stop request ended the run
    bool overflowed = false;        // a captured stream passed `Process::outputLimit` and the run was stopped
    std::string output;             // standard output (and standard error when merged)
    std::string errorOutput;        // standard error when captured apart

    // Exited with status 0 and was not stopped: a stopped run counts as failed even if it exited with 0.
    bool succeeded() const { return exitStatus == 0 && !timedOut && !cancelled && !overflowed; }
};

// One run's description; `run` may be called again and from several threads at once.
//
// Ending: without a time limit the run ends when the child has exited and its output is read. Everything the child
// itself wrote is in the pipes by the time it exits, so once it has exited only what is buffered there is read; a
// descendant still holding a pipe open (a background job) neither holds up the caller nor is stopped, and whatever
// it writes later is lost.
// With a time limit (counted from the start) the child's process group gets SIGTERM when it passes, then SIGKILL
// after `grace`; when the child ends within the grace, the rest of its group gets SIGKILL at once, so nothing of a
// stopped run outlives the call. A stop request through `stop` does the same at once. The child is always reaped.
//
// Errors: std::invalid_argument for a program path that is not absolute, a NUL in an argument or in the
// environment, `standardOutput` set to Sink::output, or both `input` and `terminalInput`. A program that cannot be
// started (missing, not executable, a missing working folder) throws std::system_error carrying the errno (e.g.
// ENOENT, EACCES); nothing ran then. So does a terminal that cannot be made (no pseudo-terminals left).
// A platform failure while the child runs (poll, read) throws std::system_error after the child's group has been
// killed and the child reaped. A non-zero exit is no error: it is in the result.
//
// Children are reaped by process id: code elsewhere in the process must not reap every child (waitpid(-1)) nor
// ignore SIGCHLD. A program that changes its user id cannot be signalled, so its time limit cannot be enforced.
struct Process {
    std::filesystem::path program;                          // absolute; also the child's argv[0]
    std::vector<std::string> arguments;                     // argv[1] onwards
    Environment environment;                                // all the child gets (empty: nothing)
    std::optional<std::filesystem::path> workingDirectory;  // none: this process's
    std::optional<std::string> input;  // bytes for standard input, then end of file; none: the null
                                       // device. What the child does not read is dropped.
    // Standard input on a new pseudo-terminal instead, for a tool that refuses to run without one. The child leads
    // a new session (its group is still its own) with that terminal as its controlling terminal. Nothing is typed
    // into it and whatever the child writes to it is dropped; standard output and error stay as set below. The
    // terminal is closed once the child has exited, so members of its group still running then get SIGHUP.
    // Together with `input`: std::invalid_argument.
    bool terminalInput = false;
    Sink standardOutput = Sink::capture;
    Sink standardError = Sink::capture;
    std::optional<std::chrono::milliseconds> timeLimit;         // none: wait as long as the child runs
    std::chrono::milliseconds grace = std::chrono::seconds(2);  // between SIGTERM and SIGKILL
    std::stop_token stop;                                       // a stop request ends the run like the time limit
    // What is kept of each captured stream. A child writing more is stopped like a run past its time limit, its
    // stream kept up to the limit only, and the result marked `overflowed`.
    std::size_t outputLimit = std::size_t(4) << 20;
    // Called on the calling thread with all standard output captured so far, each time more of it arrives, so a
    // caller can act on lines while the child still runs (and stop it through `stop`). It must not throw.
    std::function<void(std::string_view output)> onOutput;

    ProcessResult run() const;
};

}  // namespace quillbay
