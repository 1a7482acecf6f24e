#pragma once

#include <csignal>
#include <filesystem>

namespace quillbay {

// Remembers the library lock files this process holds, so that a termination signal
// can remove them before the process dies. Everything a signal handler touches
// is prepared beforehand: the handler only reads atomics and calls unlink().
class HeldLock {
public:
    // Call right after this process created `lock`.
    static void taken(const std::filesystem::path& lock) noexcept;
    // Call before this process removes `lock`, so that a signal never removes a lock held by another.
    static void released(const std::filesystem::path& lock) noexcept;

    // Whether this process holds `lock` now: where the file system's advisory locks belong to a process
    // rather than to an open file (NFS), the advisory lock alone would not refuse a second one in it.
    static bool holds(const std::filesystem::path& lock) noexcept;

    // Async-signal-safe: removes every lock file this process holds.
    static void removeHeld() noexcept;

    // SIGTERM, SIGINT and SIGHUP remove the held lock, then end the process by that signal.
    static void removeOnTermination();

    // Held while this process has something in the library home that only it would remove, such as an
    // installation's staging folder. A termination signal then leaves the lock file in place, so the next
    // operation takes it over from the dead process and removes those leftovers.
    class Leftovers {
    public:
        Leftovers() noexcept;
        ~Leftovers();
        Leftovers(const Leftovers&) = delete;
        Leftovers& operator=(const Leftovers&) = delete;
    };

    // Held across creating a lock file and calling taken(), and across released() and removing
    // it, so that no termination signal falls between the two; also across a short step that must not
    // be cut (writeFile's temporary file). It blocks those signals on this thread; a handler running on
    // another thread waits until the step is over.
    class Step {
    public:
        Step() noexcept;
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        sigset_t previous;
    };
};

}  // namespace quillbay
