#pragma once

// One attempt to import from a public GitHub repository: a shallow clone in a private temporary folder,
// and the candidates of one kind found in it. The folder lives exactly as long as the object, and the
// skill candidates point into it: keep the object until the install of its choices has returned.
#include "core/store/GitHubSource.h"
#include "core/store/GitSettings.h"
#include "core/store/ImportChoice.h"
#include "core/store/Kind.h"
#include "core/support/Host.h"

#include <stop_token>
#include <vector>

namespace quillbay {

class RepositoryImport final {
public:
    // Clones `source` into `<the host's temporary folder>/<UUID>/source`, removes the clone's Git data and discovers the
    // candidates of `kind`. Blocking: run it off the main thread. A stop request on `stop` ends the clone and
    // the discovery with Cancelled. Throws Failure (clone too slow, Git failing, nothing to offer, an
    // unreadable clone) or passes platform errors on; on any failure the temporary folder is gone.
    // `git` gives the program and time limit; the clone's environment is always its own fixed five
    // variables (git.environment is not used). `progress` hears "clone" before the clone starts; the host
    // starts the clone.
    RepositoryImport(GitHubSource source, Kind kind, std::stop_token stop = {}, const GitSettings& git = {},
                     const GitProgress& progress = {}, Host host = {});
    // Removes the temporary folder with everything in it; errors are ignored.
    ~RepositoryImport();
    RepositoryImport(const RepositoryImport&) = delete;
    RepositoryImport& operator=(const RepositoryImport&) = delete;

    const fs::path& temporary() const { return temporary_; }
    const std::vector<ImportChoice>& choices() const { return choices_; }  // never empty, sorted by name
    const GitHubSource& source() const { return source_; }

    // The candidates of `kind` in `folder`'s tree, sorted by name (stable), possibly empty. Never follows a
    // link nor enters ".git" or "node_modules"; entries that cannot be read are passed over.
    static std::vector<ImportChoice> discover(const fs::path& folder, Kind kind, std::stop_token stop = {});

private:
    fs::path temporary_;
    std::vector<ImportChoice> choices_;
    GitHubSource source_;
};

}  // namespace quillbay
