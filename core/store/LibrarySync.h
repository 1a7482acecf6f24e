#pragma once

// Git synchronisation of the library folder with one remote repository's `main`.
#include "core/store/GitRunner.h"
#include "core/store/GitSettings.h"
#include "core/store/LibraryHome.h"

#include <stop_token>
#include <string>
#include <string_view>

namespace quillbay {

class LibrarySync {
public:
    explicit LibrarySync(LibraryHome library, GitSettings settings = {})
        : library_(std::move(library)), settings_(std::move(settings)) {}

    fs::path syncPath() const { return library_.home() / "sync.json"; }  // home/sync.json
    // The recorded remote address, or "" when nothing was synchronised yet; takes no lock.
    std::string remote() const;
    // Validates the address, then synchronises under the lock; a success records the address.
    // A stop request stops the running Git command at once and ends with Cancelled.
    void sync(std::string_view remote, std::stop_token stop = {}, const GitProgress& progress = {}) const;
    // Synchronises with the recorded remote only when the library or the remote's `main` changed;
    // true when a synchronisation ran to its end.
    bool syncIfNeeded(std::stop_token stop = {}, const GitProgress& progress = {}) const;
    // Throws the address Failure unless `remote` is an SSH, credential-free HTTPS or absolute-path address.
    static void validateRemote(std::string_view remote);

private:
    // Refuses a tree or commit holding anything but memory, server and skill files.
    void validateTree(const GitRunner& git, std::string_view name) const;
    // Git synchronisation proper, with the lock held.
    void synchronize(const Locked& held, const GitRunner& git, std::string_view remote,
                     const GitProgress& progress) const;

    LibraryHome library_;
    GitSettings settings_;
};

}  // namespace quillbay
