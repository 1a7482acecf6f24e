#pragma once

// The core's one way of starting Git: the program and time limit of GitSettings, the host's process launching,
// a stop request that ends the run at once, and a Git that is not installed turned into a Failure.
#include "core/store/GitSettings.h"
#include "core/support/Host.h"

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbay {

class GitRunner {
public:
    GitRunner(GitSettings settings, Host host, std::stop_token stop = {})
        : settings_(std::move(settings)), host_(std::move(host)), stop_(std::move(stop)) {}

    // Runs `process` with Git as its program, the settings' time limit and the stop token. A Git program that
    // is not there throws Failure(missing); a run stopped by the stop token throws Cancelled.
    ProcessResult run(Process process, const std::string& missing) const;

    // One command in `folder` with a fixed identity, no signature and no hooks, in the environment of the
    // settings (else the host's) without its "GIT_" variables. Its standard output without line breaks at
    // either end; a failure is Git's own message as a Failure.
    // `outputLimit` bounds what is kept of each stream; a command whose output grows with the library (a tree's
    // listing, a first merge) is given `listingLimit`.
    std::string command(const std::filesystem::path& folder, const std::vector<std::string>& words,
                        std::size_t outputLimit = Process().outputLimit) const;
    static constexpr std::size_t listingLimit = std::size_t(64) << 20;

    const GitSettings& settings() const { return settings_; }

private:
    GitSettings settings_;
    Host host_;
    std::stop_token stop_;
};

}  // namespace quillbay
