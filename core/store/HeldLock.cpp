#include "core/store/HeldLock.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace quillbay {

namespace {

// A few slots: one per lock held at the same time (one per library home in practice).
// A slot's text is kept after release and reused for the same path, so the handler never
// reads freed memory; a slot's text changes only while it is not held.
struct Slot {
    std::atomic<const char*> path{nullptr};
    std::atomic<bool> held{false};
};

std::array<Slot, 8> slots;
std::atomic_flag claiming = ATOMIC_FLAG_INIT;
std::atomic<int> stepsUnderway{0};
std::atomic<int> leftoversUnderway{0};

sigset_t terminationSignals() noexcept {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
    return set;
}

const char* copy(const std::filesystem::path& path) noexcept {
    const std::string& text = path.native();
    char* buffer = new (std::nothrow) char[text.size() + 1];
    if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

extern "C" void onTermination(int signal) {
    // Another thread between creating a lock and registering it (or between releasing and
    // removing it) is not interrupted by this handler: let it finish, then the slots are true.
    while (stepsUnderway.load() > 0) {
    }
    if (leftoversUnderway.load() == 0) HeldLock::removeHeld();
    // Die by the same signal, so the parent sees how the process ended.
    ::signal(signal, SIG_DFL);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    ::sigprocmask(SIG_UNBLOCK, &own, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace

void HeldLock::taken(const std::filesystem::path& lock) noexcept {
    while (claiming.test_and_set(std::memory_order_acquire)) {
    }
    // Prefer a free slot that already holds this path, then an unused one, then any free one.
    Slot* chosen = nullptr;
    int rank = 0;
    for (Slot& slot : slots) {
        if (slot.held.load()) continue;
        const char* text = slot.path.load();
        int r = text && lock.native() == text ? 3 : !text ? 2 : 1;
        if (r > rank) {
            chosen = &slot;
            rank = r;
        }
    }
    if (chosen && rank < 3) {
        // A replaced text stays allocated: a handler on another thread may still be reading it.
        const char* fresh = copy(lock);
        if (fresh) chosen->path.store(fresh);
        else chosen = nullptr;
    }
    if (chosen) chosen->held.store(true);
    claiming.clear(std::memory_order_release);
}

void HeldLock::released(const std::filesystem::path& lock) noexcept {
    for (Slot& slot : slots) {
        const char* text = slot.path.load();
        if (slot.held.load() && text && lock.native() == text) {
            slot.held.store(false);
            return;
        }
    }
}

bool HeldLock::holds(const std::filesystem::path& lock) noexcept {
    for (Slot& slot : slots) {
        const char* text = slot.path.load();
        if (slot.held.load() && text && lock.native() == text) return true;
    }
    return false;
}

void HeldLock::removeHeld() noexcept {
    for (Slot& slot : slots) {
        if (!slot.held.load()) continue;
        const char* text = slot.path.load();
        if (text) ::unlink(text);
        slot.held.store(false);
    }
}

HeldLock::Leftovers::Leftovers() noexcept { ++leftoversUnderway; }

HeldLock::Leftovers::~Leftovers() { --leftoversUnderway; }

HeldLock::Step::Step() noexcept {
    sigset_t blocked = terminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    ++stepsUnderway;
}

HeldLock::Step::~Step() {
    --stepsUnderway;
    // A signal that arrived meanwhile is delivered here, with the slots up to date.
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void HeldLock::removeOnTermination() {
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    // Block the other termination signals while one is handled, so the lock is removed once.
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGHUP);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace quillbay
