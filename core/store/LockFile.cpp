#include "core/store/LockFile.h"

#include "core/store/HeldLock.h"
#include "core/support/Failure.h"
#include "core/support/Uuid.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbay {

namespace {

[[noreturn]] void busy() {
    throw Failure("Biblioteca ocupada. Aguarde a outra operação e tente de novo.", FailureKind::busy);
}

enum class Advisory { taken, held, unsupported };

Advisory tryLock(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Advisory::taken;
    return errno == EWOULDBLOCK ? Advisory::held : Advisory::unsupported;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int createExclusive(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

LockFile::LockFile(const std::filesystem::path& home) : path_(home / ".lock") {
    if (create()) {
        if (!writeAll(file_.fd, std::to_string(::getpid()))) {
            int error = errno;
            release();
            throwErrno(error, path_);
        }
        return;
    }
    takeOver(home);
}

LockFile::~LockFile() { release(); }

// False when a lock file is there already.
bool LockFile::create() {
    int error = 0;
    bool theirs = false;
    {
        HeldLock::Step step;
        int fd = createExclusive(path_);
        error = errno;
        file_ = Descriptor(fd);
        if (file_.open()) {
            // A process that found the file before it was locked may have taken it over as stale: it is
            // theirs then, held by them or already replaced or removed, and it is left as it is. Where the
            // file system has no advisory locks the lock file alone serialises, as a stale one then cannot
            // be told from a live one.
            Advisory advisory = tryLock(file_.fd);
            struct stat made {
            }, there{};
            theirs = advisory == Advisory::held ||
                     (advisory == Advisory::taken &&
                      (::fstat(file_.fd, &made) != 0 || ::lstat(path_.c_str(), &there) != 0 || !sameFile(made, there)));
            if (!theirs) HeldLock::taken(path_);
        }
    }
    if (theirs) {
        file_.reset();
        busy();
    }
    if (file_.open()) return true;
    if (error == EEXIST) return false;
    throw Failure("Sem acesso de gravação em " + path_.parent_path().string());
}

void LockFile::takeOver(const std::filesystem::path& home) {
    Descriptor found(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!found.open()) {
        if (errno == ELOOP) throw Failure("Arquivo inválido ou link em " + path_.string());
        busy();  // released a moment ago, by a live holder
    }
    struct stat examined {};
    if (::fstat(found.fd, &examined) != 0) busy();
    if (!S_ISREG(examined.st_mode)) throw Failure("Arquivo inválido ou link em " + path_.string());
    if (HeldLock::holds(path_) || tryLock(found.fd) != Advisory::taken) busy();

    // Its holder is gone. Another process may have found the same file and taken it over first: only the
    // file examined is replaced, and while its advisory lock is held here nobody else can replace it.
    struct stat there {};
    if (::lstat(path_.c_str(), &there) != 0 || !sameFile(there, examined)) busy();

    // The new lock file is made whole under a temporary name, then renamed over the old one in one step.
    const std::filesystem::path fresh = home / (".quillbay-" + makeUuid());
    Descriptor mine(createExclusive(fresh));
    if (!mine.open()) throw Failure("Sem acesso de gravação em " + home.string());
    tryLock(mine.fd);  // nobody else knows this file yet
    if (!writeAll(mine.fd, std::to_string(::getpid()))) {
        int error = errno;
        ::unlink(fresh.c_str());
        throwErrno(error, path_);
    }
    int error = 0;
    {
        HeldLock::Step step;
        if (::rename(fresh.c_str(), path_.c_str()) == 0) HeldLock::taken(path_);
        else error = errno;
    }
    if (error != 0) {
        ::unlink(fresh.c_str());
        throwErrno(error, path_);
    }
    file_ = std::move(mine);
    tookOver_ = true;
}

void LockFile::release() noexcept {
    if (!file_.open()) return;
    HeldLock::Step step;
    HeldLock::released(path_);
    // The name goes while the advisory lock is still held: a process looking at the file meanwhile finds it
    // held or gone, never free with the name still on it. A file that is not this one is left alone.
    struct stat mine {
    }, there{};
    if (::fstat(file_.fd, &mine) == 0 && ::lstat(path_.c_str(), &there) == 0 && sameFile(mine, there))
        ::unlink(path_.c_str());
    file_.reset();
}

}  // namespace quillbay
