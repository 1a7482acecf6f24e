#pragma once

// The library lock file, ".lock" in the home: made exclusively, mode 0600, holding its holder's process
// identifier, and present only while the holder runs an operation. The holder also keeps an advisory lock
// (flock) on it for as long as the file bears the name. The kernel drops that lock when the holder ends,
// however it ends, and nothing of it outlives a reboot: a lock file whose advisory lock is free was left by
// a process that no longer exists, and the next process takes it over at once. Nothing ever waits.
#include "core/support/Descriptor.h"

#include <filesystem>

namespace quillbay {

class LockFile {
public:
    // Takes the lock of `home`. Throws the busy Failure while a live process holds it, "Sem acesso de
    // gravação em " and the home when the file cannot be made, "Arquivo inválido ou link em " and its path
    // when something else bears its name, and a write error of the identifier as the platform's error.
    explicit LockFile(const std::filesystem::path& home);
    // Removes the file, then drops the advisory lock. Errors are ignored.
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Whether the lock was taken over from a process that ended holding it, which may have left
    // half-made files behind.
    bool tookOver() const { return tookOver_; }

private:
    bool create();
    void takeOver(const std::filesystem::path& home);
    void release() noexcept;

    std::filesystem::path path_;
    Descriptor file_;
    bool tookOver_ = false;
};

}  // namespace quillbay
