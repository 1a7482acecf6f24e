#pragma once

// What the user typed to name a public GitHub repository.
#include <set>
#include <string>
#include <string_view>

namespace quillbay {

class GitHubSource {
public:
    // From "owner/name", a repository link on GitHub's https host, or a "skills add" command line
    // (optionally after "npx" or "bunx") with "--skill"/"-s" names. Throws the usage Failure, or
    // validateName's Failure for a requested skill name.
    explicit GitHubSource(std::string_view text);

    // Owner and name joined by "/", without the link prefix, a final "/" or a final ".git".
    const std::string& repository() const { return repository_; }
    // The skill names given with "--skill" or "-s", each valid; empty when none was given.
    const std::set<std::string>& requested() const { return requested_; }
    // The address that is cloned: GitHub's https host with "/<repository>.git".
    std::string address() const;

    bool operator==(const GitHubSource&) const = default;

private:
    std::string repository_;
    std::set<std::string> requested_;
};

}  // namespace quillbay
