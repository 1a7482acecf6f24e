#pragma once

// The library home: its two folder locations, the host it runs on, and the lock that operations changing or
// reading the library hold. Copied freely; every operation reads the disk anew, the host's disk for its
// folders and leftovers (the lock file itself is always the real disk's: its advisory lock is the kernel's).
#include "core/store/Files.h"
#include "core/store/Item.h"
#include "core/store/Kind.h"
#include "core/support/Host.h"

#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>

namespace quillbay {

class LibraryHome;

// Proof that the library lock is held: made only by LibraryHome::locked and handed to its body, so the
// operations that need the lock take one, and a body holding it has no way to ask for the lock again.
class Locked {
public:
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    const LibraryHome& library() const { return library_; }

private:
    friend class LibraryHome;
    explicit Locked(const LibraryHome& library) : library_(library) {}
    const LibraryHome& library_;
};

class LibraryHome {
public:
    // home: the explicit folder, else $QUILLBAY_HOME of the host's environment (empty counts as unset),
    // else user/.quillbay.
    LibraryHome(std::optional<fs::path> home, fs::path user, Host host = {});

    const fs::path& home() const { return home_; }
    const fs::path& user() const { return user_; }
    fs::path root() const { return home_ / "library"; }
    const Host& host() const { return host_; }

    // Where an item of that kind and name lives; throws the name rule's Failure.
    fs::path location(Kind kind, std::string_view name) const;
    // The file holding the item's text (a skill's SKILL.md).
    fs::path file(const Item& item) const;

    // Makes the library folder and its kind folders.
    void initialize() const;

    // Runs `body(const Locked&)` holding the library lock, made in the home as ".lock" (see LockFile); always
    // releases it. Throws the busy Failure while another operation holds it, and refuses a home or library
    // folder that another user owns or that every user may write. A lock left by a process that ended
    // holding it is taken over, and what that process left half-made in the home is removed first: its
    // temporary files (".quillbay-" and a UUID) and staging folders (a UUID in the home), nothing else.
    template <typename Body>
    auto locked(Body&& body) const -> std::invoke_result_t<Body, const Locked&>;

private:
    void withLock(const std::function<void(const Locked&)>& body) const;
    void checkOwnFolder(const fs::path& folder) const;
    void removeLeftovers() const;

    fs::path home_;
    fs::path user_;
    Host host_;
};

template <typename Body>
auto LibraryHome::locked(Body&& body) const -> std::invoke_result_t<Body, const Locked&> {
    using Result = std::invoke_result_t<Body, const Locked&>;
    if constexpr (std::is_void_v<Result>) {
        withLock([&](const Locked& held) { body(held); });
    } else {
        std::optional<Result> result;
        withLock([&](const Locked& held) { result.emplace(body(held)); });
        return std::move(*result);
    }
}

}  // namespace quillbay
