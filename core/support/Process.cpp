#include "core/support/Process.h"

#include "core/support/Descriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if !defined(__GLIBC__) || !__GLIBC_PREREQ(2, 34)
#error "The process runner needs glibc 2.34 or later (posix_spawn_file_actions_addclosefrom_np)."
#endif

extern char** environ;

namespace quillbay {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

void check(int result, const char* what) {
    if (result != 0) fail(result, what);  // the posix_spawn family returns the error number
}

bool holdsNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// The child's standard descriptors are set up over 0-2; a pipe end there (this process started with them closed)
// would be overwritten before it is duplicated, so pipe ends are kept at 3 or above.
Descriptor aboveStandard(Descriptor fd) {
    if (fd.get() > STDERR_FILENO) return fd;
    int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) fail(errno, "fcntl");
    return Descriptor(moved);
}

struct Pipe {
    Descriptor read;
    Descriptor write;
};

// Close-on-exec both ends; the end this process keeps does not block.
Pipe makePipe(bool parentReads) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) fail(errno, "pipe2");
    Pipe pipe{aboveStandard(Descriptor(fds[0])), aboveStandard(Descriptor(fds[1]))};
    int kept = parentReads ? pipe.read.get() : pipe.write.get();
    int flags = ::fcntl(kept, F_GETFL);
    if (flags < 0 || ::fcntl(kept, F_SETFL, flags | O_NONBLOCK) < 0) fail(errno, "fcntl");
    return pipe;
}

class SpawnActions {
public:
    SpawnActions() { check(::posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init"); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

    void dup(int from, int to) { check(::posix_spawn_file_actions_adddup2(&actions_, from, to), "adddup2"); }
    void nullDevice(int to, int mode) { open(to, "/dev/null", mode); }
    void open(int to, const char* path, int mode) {
        check(::posix_spawn_file_actions_addopen(&actions_, to, path, mode, 0), "addopen");
    }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    // Own process group, or own session (whose group is the child's own too: a session leader may not change its
    // group, so the two flags never go together); no blocked or ignored signal inherited from this process (e.g.
    // an ignored SIGPIPE).
    explicit SpawnAttributes(bool ownSession) {
        check(::posix_spawnattr_init(&attributes_), "posix_spawnattr_init");
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        short group = ownSession ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
        check(::posix_spawnattr_setflags(&attributes_, group | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
              "posix_spawnattr_setflags");
        if (!ownSession) check(::posix_spawnattr_setpgroup(&attributes_, 0), "posix_spawnattr_setpgroup");
        check(::posix_spawnattr_setsigmask(&attributes_, &none), "posix_spawnattr_setsigmask");
        check(::posix_spawnattr_setsigdefault(&attributes_, &all), "posix_spawnattr_setsigdefault");
    }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// A started child, killed (with its group) and reaped if the run is left before it was reaped.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        int status;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    // Exited, but not reaped: the zombie keeps the group's id taken, so the group can still be signalled safely.
    bool hasExited() const {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            if (errno != EINTR) fail(errno, "waitid");
        return info.si_pid != 0;
    }

    void signalGroup(int signal) const {
        if (::kill(-pid_, signal) != 0 && errno != ESRCH) fail(errno, "kill");
    }

    int reap() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0)
            if (errno != EINTR) fail(errno, "waitpid");
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

// Becomes readable when the child exits, so poll wakes at once. Without it (an old kernel, or a sandbox refusing
// the call) the loop looks at the child every few milliseconds instead: slower to notice, just as correct.
Descriptor exitNotice(pid_t pid) {
    long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return Descriptor(fd >= 0 ? static_cast<int>(fd) : -1);
}

// Writing to a pipe whose reader is gone raises SIGPIPE, which would end this whole process. It is blocked in this
// thread while input is written, and the one a failed write left pending is taken back.
class PipeSignalBlock {
public:
    PipeSignalBlock() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGPIPE);
        check(::pthread_sigmask(SIG_BLOCK, &set_, &previous_), "pthread_sigmask");
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalBlock() {
        if (raised && !wasPending_) {
            timespec zero{};
            while (::sigtimedwait(&set_, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

    bool raised = false;

private:
    sigset_t set_;
    sigset_t previous_;
    bool wasPending_ = false;
};

enum class ReadState { data, empty, end };

ReadState readAvailable(int fd, std::string& sink) {
    char buffer[65536];
    ssize_t n = readSome(fd, buffer, sizeof buffer);
    if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
        return ReadState::data;
    }
    if (n == 0) return ReadState::end;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadState::empty;
    fail(errno, "read");
}

struct Reader {
    Descriptor fd;
    std::string* sink;
};

// A pseudo-terminal for a child's standard input. The child opens the slave by name after it became a session
// leader, which makes it its controlling terminal (open without O_NOCTTY does that on Linux, as TIOCSCTTY would).
// This process holds the master, to drain what the child writes to its terminal, and a slave of its own, so the
// master never reads as hung up before the child has opened it nor after, while the child lives.
struct Terminal {
    Descriptor master;
    Descriptor slave;
    std::string slaveName;

    static Terminal make() {
        Terminal terminal;
        terminal.master = Descriptor(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!terminal.master.open()) fail(errno, "posix_openpt");
        const int master = terminal.master.get();
        if (::grantpt(master) != 0) fail(errno, "grantpt");
        if (::unlockpt(master) != 0) fail(errno, "unlockpt");
        std::array<char, 128> name{};
        if (int error = ::ptsname_r(master, name.data(), name.size())) fail(error, "ptsname_r");
        terminal.slaveName = name.data();
        terminal.slave = Descriptor(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!terminal.slave.open()) fail(errno, terminal.slaveName);
        int flags = ::fcntl(master, F_GETFL);
        if (flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) < 0) fail(errno, "fcntl");
        return terminal;
    }

    // Drops one read of what the child wrote to its terminal (one, so a flood cannot hold the loop past its time
    // limit); false once the master cannot be read any more, and is no longer polled.
    bool drop() const {
        char buffer[65536];
        ssize_t n = readSome(master.get(), buffer, sizeof buffer);
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }

    void close() {
        master.reset();
        slave.reset();
    }
};

// Cuts a stream that passed the limit back to it and stops reading it; true when it did.
bool overflowed(Reader& reader, std::size_t limit) {
    if (reader.sink->size() <= limit) return false;
    reader.sink->resize(limit);
    reader.fd.reset();
    return true;
}

// After the child has exited: what it wrote is buffered in the pipe, at most one pipe's capacity. Reading only that
// much keeps a descendant that goes on writing from holding the caller.
bool drain(Reader& reader, std::size_t limit) {
    int capacity = ::fcntl(reader.fd.get(), F_GETPIPE_SZ);
    if (capacity <= 0) capacity = 1 << 20;
    std::size_t before = reader.sink->size();
    while (reader.sink->size() - before < static_cast<std::size_t>(capacity))
        if (readAvailable(reader.fd.get(), *reader.sink) != ReadState::data) break;
    bool over = overflowed(reader, limit);
    reader.fd.reset();
    return over;
}

int millisecondsUntil(Clock::time_point when, Clock::time_point now) {
    if (when <= now) return 0;
    auto wait = std::chrono::ceil<milliseconds>(when - now).count();
    return static_cast<int>(std::min<decltype(wait)>(wait, INT_MAX));
}

void shorten(int& timeout, int limit) { timeout = timeout < 0 ? limit : std::min(timeout, limit); }

constexpr int exitPollInterval = 10;  // ms, only without an exit notice
constexpr int stopPollInterval = 50;  // ms, how soon a stop request is seen

}  // namespace

Environment currentEnvironment() {
    Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (!equals || equals == *entry) continue;
        environment.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)),
                            std::string(equals + 1));  // the first of a name stays
    }
    return environment;
}

void setVariable(Environment& environment, const std::string& name, const std::string& value) {
    if (name.empty() || name.find('=') != std::string::npos || holdsNul(name))
        throw std::invalid_argument("invalid environment variable name: " + name);
    if (holdsNul(value)) throw std::invalid_argument("environment value with NUL for " + name);
    environment[name] = value;
}

namespace {

// The argument and environment texts of a run and the pointer lists posix_spawn takes; refuses what the
// system could not pass on.
struct CommandLine {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;

    explicit CommandLine(const Process& process) {
        arguments.push_back(process.program.string());
        for (const std::string& argument : process.arguments) {
            if (holdsNul(argument)) throw std::invalid_argument("argument with NUL for " + process.program.string());
            arguments.push_back(argument);
        }
        for (const auto& [name, value] : process.environment) {
            if (name.empty() || name.find('=') != std::string::npos || holdsNul(name) || holdsNul(value))
                throw std::invalid_argument("invalid environment variable: " + name);
            environment.push_back(name + "=" + value);
        }
        argv = pointers(arguments);
        envp = pointers(environment);
    }

    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts) list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    }
};

// The pipes of a run: this process keeps one end of each, the child gets the other; and the terminal, if any.
struct Streams {
    Pipe in, out, err;
    std::optional<Terminal> terminal;
};

// Starts the child with its standard streams, working folder and nothing else open.
pid_t spawn(const Process& process, CommandLine& command, Streams& streams) {
    SpawnActions actions;
    if (process.input) {
        streams.in = makePipe(false);
        actions.dup(streams.in.read.get(), STDIN_FILENO);
    } else if (process.terminalInput) {
        streams.terminal = Terminal::make();
        actions.open(STDIN_FILENO, streams.terminal->slaveName.c_str(), O_RDWR);
    } else {
        actions.nullDevice(STDIN_FILENO, O_RDONLY);
    }
    if (process.standardOutput == Sink::capture) {
        streams.out = makePipe(true);
        actions.dup(streams.out.write.get(), STDOUT_FILENO);
    } else {
        actions.nullDevice(STDOUT_FILENO, O_WRONLY);
    }
    if (process.standardError == Sink::capture) {
        streams.err = makePipe(true);
        actions.dup(streams.err.write.get(), STDERR_FILENO);
    } else if (process.standardError == Sink::output) {
        actions.dup(STDOUT_FILENO, STDERR_FILENO);
    } else {
        actions.nullDevice(STDERR_FILENO, O_WRONLY);
    }
    const std::optional<std::filesystem::path>& folder = process.workingDirectory;
    if (folder) check(::posix_spawn_file_actions_addchdir_np(actions.get(), folder->c_str()), "addchdir");
    check(::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1), "addclosefrom");
    SpawnAttributes attributes(process.terminalInput);

    pid_t pid = 0;
    const std::string& program = command.arguments.front();
    if (int error = ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), command.argv.data(),
                                  command.envp.data()))
        fail(error, folder ? program + " (in " + folder->string() + ")" : program);
    return pid;
}

// Writes the next chunk of `input` when the child's standard input takes it; closes it when all is written or
// the child closed its end.
void feedInput(Descriptor& writer, short events, const std::string& input, std::size_t& written,
               PipeSignalBlock& pipeSignal) {
    if (events & (POLLERR | POLLHUP)) {
        writer.reset();  // the child closed its input
    } else if (events & POLLOUT) {
        std::size_t chunk = std::min<std::size_t>(input.size() - written, 65536);
        ssize_t n = ::write(writer.get(), input.data() + written, chunk);
        if (n >= 0) {
            written += static_cast<std::size_t>(n);
            if (written == input.size()) writer.reset();
        } else if (errno == EPIPE) {
            pipeSignal.raised = true;
            writer.reset();
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            fail(errno, "write");
        }
    }
}

}  // namespace

ProcessResult Process::run() const {
    if (!program.is_absolute()) throw std::invalid_argument("program path is not absolute: " + program.string());
    if (standardOutput == Sink::output) throw std::invalid_argument("standard output cannot go into itself");
    if (input && terminalInput) throw std::invalid_argument("standard input is either the bytes given or a terminal");
    // Asked to stop before it began: start nothing, rather than race a quick child to its end.
    if (stop.stop_requested()) {
        ProcessResult result;
        result.cancelled = true;
        return result;
    }

    CommandLine command(*this);
    Streams streams;
    const pid_t pid = spawn(*this, command, streams);
    Child child(pid);
    Pipe& in = streams.in;
    Pipe& out = streams.out;
    Pipe& err = streams.err;
    in.read.reset();
    out.write.reset();
    err.write.reset();

    ProcessResult result;
    std::vector<Reader> readers;
    if (out.read.open()) readers.push_back({std::move(out.read), &result.output});
    if (err.read.open()) readers.push_back({std::move(err.read), &result.errorOutput});
    Descriptor writer = std::move(in.write);
    std::size_t written = 0;
    std::optional<PipeSignalBlock> pipeSignal;
    if (writer.open()) {
        pipeSignal.emplace();
        if (input->empty()) writer.reset();
    }
    std::optional<Terminal>& terminal = streams.terminal;
    bool watchTerminal = terminal.has_value();
    Descriptor exited = exitNotice(pid);

    const auto start = Clock::now();
    std::optional<Clock::time_point> deadline;
    if (timeLimit) deadline = start + *timeLimit;
    std::optional<Clock::time_point> killAt;  // set once SIGTERM went out
    bool killed = false;

    while (!child.hasExited()) {
        const auto now = Clock::now();
        if (!killAt && ((deadline && now >= *deadline) || stop.stop_requested())) {
            (stop.stop_requested() ? result.cancelled : result.timedOut) = true;
            child.signalGroup(SIGTERM);
            killAt = now + grace;
        } else if (killAt && !killed && now >= *killAt) {
            child.signalGroup(SIGKILL);
            killed = true;
        }

        int timeout = -1;
        if (!killAt && deadline) shorten(timeout, millisecondsUntil(*deadline, now));
        if (killAt && !killed) shorten(timeout, millisecondsUntil(*killAt, now));
        if (!killAt && stop.stop_possible()) shorten(timeout, stopPollInterval);
        if (!exited.open()) shorten(timeout, exitPollInterval);

        std::vector<pollfd> polled;
        for (const Reader& reader : readers) polled.push_back({reader.fd.get(), POLLIN, 0});
        const std::size_t writerIndex = polled.size();
        if (writer.open()) polled.push_back({writer.get(), POLLOUT, 0});
        const std::size_t terminalIndex = polled.size();
        if (watchTerminal) polled.push_back({terminal->master.get(), POLLIN, 0});
        if (exited.open()) polled.push_back({exited.get(), POLLIN, 0});
        if (::poll(polled.data(), polled.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            fail(errno, "poll");
        }
        for (const pollfd& entry : polled)
            if (entry.revents & POLLNVAL) fail(EBADF, "poll");

        const std::size_t outputBefore = result.output.size();
        for (std::size_t i = 0; i < readers.size(); ++i)
            if (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (readAvailable(readers[i].fd.get(), *readers[i].sink) == ReadState::end) readers[i].fd.reset();
                else if (overflowed(readers[i], outputLimit) && !result.overflowed) {
                    // Stopped as at a time limit: a flood is not collected without bound until the child exits.
                    result.overflowed = true;
                    if (!killAt) {
                        child.signalGroup(SIGTERM);
                        killAt = Clock::now() + grace;
                    }
                }
            }
        if (onOutput && result.output.size() != outputBefore) onOutput(result.output);
        std::erase_if(readers, [](const Reader& reader) { return !reader.fd.open(); });

        if (writer.open()) feedInput(writer, polled[writerIndex].revents, *input, written, *pipeSignal);
        if (watchTerminal && (polled[terminalIndex].revents & (POLLIN | POLLHUP | POLLERR)))
            watchTerminal = terminal->drop() && !(polled[terminalIndex].revents & (POLLHUP | POLLERR));
    }
    if (terminal) terminal->close();

    // A stopped run leaves nothing behind: group members that outlived the child get no further grace.
    if (killAt) child.signalGroup(SIGKILL);
    const std::size_t outputBefore = result.output.size();
    for (Reader& reader : readers)
        if (drain(reader, outputLimit)) result.overflowed = true;
    if (onOutput && result.output.size() != outputBefore) onOutput(result.output);
    writer.reset();
    int status = child.reap();
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exitSignal = WTERMSIG(status);
    return result;
}

}  // namespace quillbay
