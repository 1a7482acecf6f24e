/*
 * Settles where the library lives and runs work while a lock file exists in the home. withLock
 * creates the home, takes the lock, writes the process number into it, makes the kind folders and
 * then calls the body; leaving by return or exception removes the file. The lock is not
 * re-entrant: a body asking for it again meets its own file and is refused, so bodies must call
 * operations that take no lock.
 */
#include "store/Library.h"

#include "store/HeldLock.h"
#include "support/Failure.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace quillbay {

namespace {

fs::path resolveHome(std::optional<fs::path> home, const fs::path& user) {
    if (!home) {
        const char* variable = std::getenv("QUILLBAY_HOME");
        // An empty value would name the working folder: treat it as unset.
        if (variable && *variable) home = fs::path(variable);
        else home = user / ".quillbay";
    }
    return home->is_absolute() ? *home : fs::absolute(*home);
}

} // namespace

// home_ is declared before user_, so resolveHome reads `user` before it is moved away; swapping
// the members would break that.
Library::Library(std::optional<fs::path> home, fs::path user)
    : home_(resolveHome(std::move(home), user)), user_(std::move(user)) {}

void Library::initialize() const {
    directory(root());
    for (Kind kind : allKinds) directory(root() / std::string(id(kind)));
}

void Library::withLock(const std::function<void()>& body) const {
    directory(home_);
    fs::path lock = home_ / ".lock";
    int fd;
    {
        HeldLock::Step step;
        // O_EXCL makes the test for an existing file and its creation one step, so two processes
        // cannot both succeed.
        fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) HeldLock::taken(lock);
    }
    if (fd < 0) {
        if (errno == EEXIST) throw Failure("Biblioteca ocupada. Aguarde a outra operação e tente de novo.");
        throw Failure("Sem acesso de gravação em " + home_.string());
    }
    // Declared after the failure checks, so a refused attempt does not delete the file of the
    // operation that holds the lock.
    struct Release {
        int fd;
        const fs::path& lock;
        ~Release() {
            ::close(fd);
            HeldLock::Step step;
            HeldLock::released(lock);
            ::unlink(lock.c_str());
        }
    } release{fd, lock};

    std::string pid = std::to_string(::getpid());
    for (std::size_t written = 0; written < pid.size();) {
        // A write may take part of the text: if "4321" goes out as 3 bytes, the next round writes
        // the "1".
        ssize_t n = ::write(fd, pid.data() + written, pid.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), lock.string());
        }
        written += static_cast<std::size_t>(n);
    }
    initialize();
    body();
}

} // namespace quillbay
