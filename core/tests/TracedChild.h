#pragma once

// Runs an action in a forked child that this process traces at its system calls, and kills it with SIGKILL
// as it enters a chosen one: a crash at an exact step, with no hook in the code under test (tests only).
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <functional>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbay::testing {

using ptrace_syscall_info = __ptrace_syscall_info;

// Whether a system call may change a file: the kill points that matter where only the disk's states count.
inline bool changesFiles(const ptrace_syscall_info& call) {
    const auto nr = static_cast<long>(call.entry.nr);
    const auto& arg = call.entry.args;
    if (nr == SYS_openat) return arg[2] & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC);
    for (long changing : {
             static_cast<long>(SYS_write),    static_cast<long>(SYS_pwrite64),  static_cast<long>(SYS_writev),
             static_cast<long>(SYS_renameat), static_cast<long>(SYS_renameat2), static_cast<long>(SYS_unlinkat),
             static_cast<long>(SYS_mkdirat),  static_cast<long>(SYS_fchmod),    static_cast<long>(SYS_fchmodat),
             static_cast<long>(SYS_linkat),   static_cast<long>(SYS_symlinkat), static_cast<long>(SYS_ftruncate),
             static_cast<long>(SYS_fsync),    static_cast<long>(SYS_fdatasync), static_cast<long>(SYS_flock),
             static_cast<long>(SYS_fchown),   static_cast<long>(SYS_fchownat),  static_cast<long>(SYS_copy_file_range),
#ifdef SYS_open
             static_cast<long>(SYS_open),     static_cast<long>(SYS_creat),     static_cast<long>(SYS_rename),
             static_cast<long>(SYS_unlink),   static_cast<long>(SYS_mkdir),     static_cast<long>(SYS_rmdir),
             static_cast<long>(SYS_chmod),    static_cast<long>(SYS_link),      static_cast<long>(SYS_symlink),
             static_cast<long>(SYS_lchown),   static_cast<long>(SYS_chown),
#endif
         })
        if (nr == changing) return true;
    return false;
}

// The same without the calls that only fill or flush an open file: every state of names, modes and folders,
// and each file's content whole or not yet written, at about half the kill points.
inline bool changesEntries(const ptrace_syscall_info& call) {
    const auto nr = static_cast<long>(call.entry.nr);
    for (long filling : {static_cast<long>(SYS_write), static_cast<long>(SYS_pwrite64), static_cast<long>(SYS_writev),
                         static_cast<long>(SYS_fsync), static_cast<long>(SYS_fdatasync)})
        if (nr == filling) return false;
    return changesFiles(call);
}

inline bool anyCall(const ptrace_syscall_info&) { return true; }

// How a traced child ended.
struct TracedRun {
    bool untraceable = false;  // tracing is not allowed here: nothing was run
    bool reached = false;      // it entered the chosen call
    bool killed = false;       // and was killed there
    int exitCode = -1;         // otherwise its exit status: 0 when `action` returned, 1 when it threw
};

// Forks; the child runs `action` and exits. Its threads are traced too. As any of them enters the child's
// `n`th call (counted from 0) among those that `counts` accepts, the child stops there: `whileStopped` runs
// here, given the child's identifier, then the child is killed with SIGKILL, or, when `resume`, goes on to
// its end (a signal sent to it meanwhile is delivered then).
inline TracedRun runTraced(std::size_t n, const std::function<void()>& action,
                           bool (*counts)(const ptrace_syscall_info&) = anyCall,
                           const std::function<void(pid_t)>& whileStopped = {}, bool resume = false) {
    TracedRun run;
    pid_t child = ::fork();
    if (child < 0) {
        run.untraceable = true;
        return run;
    }
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
        ::raise(SIGSTOP);
        try {
            action();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status) ||
        ::ptrace(PTRACE_SETOPTIONS, child, nullptr, options) != 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        run.untraceable = true;
        return run;
    }
    ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    std::size_t seen = 0;
    for (;;) {
        pid_t thread = ::waitpid(-1, &status, __WALL);
        if (thread < 0) {
            if (errno == EINTR) continue;
            run.untraceable = true;
            return run;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (thread != child) continue;
            if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
            run.untraceable = run.exitCode == 3;
            return run;
        }
        if (!WIFSTOPPED(status)) continue;
        int signal = WSTOPSIG(status);
        int deliver = 0;
        if (signal == (SIGTRAP | 0x80)) {
            ptrace_syscall_info call{};
            if (!run.reached && ::ptrace(PTRACE_GET_SYSCALL_INFO, thread, sizeof call, &call) > 0 &&
                call.op == PTRACE_SYSCALL_INFO_ENTRY && counts(call) && seen++ == n) {
                run.reached = true;
                if (whileStopped) whileStopped(child);
                if (!resume) {
                    run.killed = true;
                    ::kill(child, SIGKILL);
                    continue;
                }
            }
        } else if (status >> 16 != 0 || signal == SIGSTOP || signal == SIGTRAP) {
            // A new thread's start or a tracing event: nothing to deliver.
        } else {
            deliver = signal;
        }
        ::ptrace(PTRACE_SYSCALL, thread, nullptr, deliver);
    }
}

// The child killed as it enters its `n`th counted call.
inline TracedRun killAtCall(std::size_t n, const std::function<void()>& action,
                            bool (*counts)(const ptrace_syscall_info&) = anyCall) {
    return runTraced(n, action, counts);
}

}  // namespace quillbay::testing
