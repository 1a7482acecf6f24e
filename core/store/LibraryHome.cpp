/*
 * Resolves the library home through the host's environment, turns kinds and names into paths, and
 * lends the library lock to a body. The lock is a file created exclusively in the home and removed
 * when withLock is left, also by an exception. The body receives a Locked made here, after the
 * folders exist, which is how operations that demand one know the lock is held.
 */
#include "store/LibraryHome.h"

#include "store/HeldLock.h"
#include "support/Descriptor.h"
#include "support/Failure.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace quillbay {

namespace {

fs::path resolveHome(std::optional<fs::path> home, const fs::path& user, const Host& host) {
    if (!home) {
        std::optional<std::string> variable = host.variable("QUILLBAY_HOME");
        // An empty value would name the working folder: treat it as unset.
        if (variable && !variable->empty()) home = fs::path(*variable);
        else home = user / ".quillbay";
    }
    return home->is_absolute() ? *home : fs::absolute(*home);
}

} // namespace

// Members are initialised in declaration order, so resolveHome sees `user` and `host` before the
// later initialisers move them away.
LibraryHome::LibraryHome(std::optional<fs::path> home, fs::path user, Host host)
    : home_(resolveHome(std::move(home), user, host)), user_(std::move(user)), host_(std::move(host)) {}

fs::path LibraryHome::location(Kind kind, std::string_view name) const {
    validateName(name, kind);
    return root() / std::string(id(kind)) / (std::string(name) + std::string(suffix(kind)));
}

fs::path LibraryHome::file(const Item& item) const {
    fs::path path = location(item.kind, item.name);
    return item.kind == Kind::skills ? path / "SKILL.md" : path;
}

void LibraryHome::initialize() const {
    directory(root());
    for (Kind kind : allKinds) directory(root() / std::string(id(kind)));
}

void LibraryHome::withLock(const std::function<void(const Locked&)>& body) const {
    directory(home_);
    fs::path lock = home_ / ".lock";
    int fd;
    {
        HeldLock::Step step;
        fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) HeldLock::taken(lock);
    }
    if (fd < 0) {
        // The busy kind sets an existing lock apart from other reasons the file could not be
        // created.
        if (errno == EEXIST)
            throw Failure("Biblioteca ocupada. Aguarde a outra operação e tente de novo.", FailureKind::busy);
        throw Failure("Sem acesso de gravação em " + home_.string());
    }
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

    // A failed write throws with `release` already in place, so the lock file is still removed.
    if (!writeAll(fd, std::to_string(::getpid()))) throwErrno(lock);
    initialize();
    // This Locked is a temporary that dies when the body returns, before the lock is released; a
    // body must not keep a reference to it.
    body(Locked(*this));
}

} // namespace quillbay
