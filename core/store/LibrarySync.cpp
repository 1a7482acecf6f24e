#include "core/store/LibrarySync.h"

#include "core/store/ItemStore.h"

#include "core/store/SyncState.h"
#include "core/support/Failure.h"
#include "core/support/Text.h"
#include "core/support/Url.h"

#include <exception>
#include <system_error>

namespace quillbay {

namespace {

const char* const refusedAddress = "Use um endereço SSH, HTTPS sem credenciais ou caminho absoluto.";
const char* const foreignTree = "Use um repositório exclusivo do Quillbay, sem links ou arquivos externos.";
const char* const noMain = "O remoto precisa ter a branch main ou estar vazio.";
const char* const commitMessage = "Quillbay · sincronização";

std::vector<std::string_view> pieces(std::string_view text, char separator) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        std::size_t at = text.find(separator);
        std::string_view piece = text.substr(0, at);
        if (!piece.empty()) result.push_back(piece);
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return result;
}

// The commit of the remote's `main` in `git ls-remote` output. Only the reference named exactly
// refs/heads/main counts: a branch such as x/refs/heads/main also ends with that text.
std::optional<std::string> remoteMain(std::string_view output) {
    for (std::string_view line : pieces(output, '\n')) {
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        std::string_view reference = line.substr(tab + 1);
        if (reference.ends_with('\r')) reference.remove_suffix(1);
        if (reference == "refs/heads/main") return std::string(line.substr(0, tab));
    }
    return std::nullopt;
}

bool startsAsOption(const std::optional<std::string>& part) {
    if (!part) return false;
    std::string lower = text::lowercased(*part);
    // Git decodes escapes in URL addresses, so "%2d" is a "-" too.
    return lower.starts_with("-") || lower.starts_with("%2d");
}

bool urlForm(std::string_view remote) {
    std::optional<UrlComponents> url = urlComponents(remote);
    if (!url || !url->scheme) return false;
    bool https = *url->scheme == "https", ssh = *url->scheme == "ssh";
    if (!https && !ssh) return false;
    if (!url->host || url->host->empty() || url->password || url->query || url->fragment) return false;
    if (https && url->user) return false;
    // An ssh host or user read as an option would hand ssh a command.
    return !startsAsOption(url->host) && !startsAsOption(url->user);
}

bool scpForm(std::string_view remote) {
    static const text::Regex pattern("^([a-zA-Z0-9_][a-zA-Z0-9_.-]*@)?[a-zA-Z0-9_][a-zA-Z0-9_.-]*:[a-zA-Z0-9_./~+-]+$");
    return pattern.matches(remote) && remote.find("://") == std::string_view::npos;
}

}  // namespace

std::string LibrarySync::remote() const {
    std::optional<std::string> data = readFile(syncPath());
    if (!data) return "";
    return SyncState::read(*data).remote;
}

void LibrarySync::validateRemote(std::string_view remote) {
    // Text that is not UTF-8 could not be recorded and read back as the same address.
    if (!text::isValidUtf8(remote)) throw Failure(refusedAddress, FailureKind::invalidInput);
    for (char32_t c : text::codePoints(remote))
        if (c == 0 || text::isWhiteSpace(c) || text::isLineBreak(c))
            throw Failure(refusedAddress, FailureKind::invalidInput);
    if (urlForm(remote) || remote.starts_with("/") || scpForm(remote)) return;
    throw Failure(refusedAddress, FailureKind::invalidInput);
}

void LibrarySync::validateTree(const GitRunner& git, std::string_view name) const {
    // "(?s)": a file name may hold a line feed, which "." would not take.
    static const text::Regex allowedPath("(?s)^(memories/[^/]+[.]md|mcps/[^/]+[.]json|skills/[^/]+/.+)$");
    std::string listing =
        git.command(library_.root(), {"ls-tree", "-r", "-z", std::string(name)}, GitRunner::listingLimit);
    for (std::string_view entry : pieces(listing, '\0')) {
        // With -z the path is given as it is, after the first tab: it may hold tabs of its own.
        std::size_t tab = entry.find('\t');
        if (tab == std::string_view::npos || tab == 0 || tab + 1 == entry.size()) throw Failure(foreignTree);
        std::string_view description = entry.substr(0, tab), path = entry.substr(tab + 1);
        if (!description.starts_with("100644 blob ") && !description.starts_with("100755 blob "))
            throw Failure(foreignTree);
        if (!allowedPath.matches(path)) throw Failure(foreignTree);
        for (std::string_view part : pieces(path, '/')) {
            std::string lower = text::lowercased(part);
            if (lower == ".git" || lower == ".gitattributes" || lower == ".gitmodules") throw Failure(foreignTree);
        }
    }
}

void LibrarySync::synchronize(const Locked& held, const GitRunner& git, std::string_view remoteAddress,
                              const GitProgress& progress) const {
    const std::string remote(remoteAddress);
    auto run = [&](const std::vector<std::string>& words) { return git.command(library_.root(), words); };
    // Steps whose output names files: on a first synchronisation, every file of the library.
    auto list = [&](const std::vector<std::string>& words) {
        return git.command(library_.root(), words, GitRunner::listingLimit);
    };
    auto step = [&](std::string_view name) {
        if (progress) progress(name);
    };
    const fs::path root = library_.root();
    const fs::path repository = root / ".git";
    auto mergeInProgress = [&] { return fileType(repository / "MERGE_HEAD").has_value(); };

    ItemStore::catalog(held, allKinds);

    if (!fileType(repository)) {
        run({"init", "-b", "main"});
        run({"commit", "--allow-empty", "-m", "Quillbay"});
    }
    if (fileType(repository) != FileType::folder || run({"branch", "--show-current"}) != "main" || mergeInProgress())
        throw Failure("Conclua a operação Git pendente e volte à branch main em " + root.string());

    step("commit");
    run({"add", "-f", "-A", "--", "memories", "skills", "mcps"});
    validateTree(git, run({"write-tree"}));
    if (!list({"diff", "--cached", "--name-only"}).empty()) list({"commit", "-m", commitMessage});

    // The address always follows "--", so Git never reads it as an option.
    std::string heads = run({"ls-remote", "--heads", "--", remote});
    if (!heads.empty()) {
        if (!remoteMain(heads)) throw Failure(noMain);
        step("fetch");
        run({"fetch", "--no-tags", "--", remote, "refs/heads/main"});
        validateTree(git, "FETCH_HEAD");
        step("merge");
        try {
            list({"merge", "--allow-unrelated-histories", "--no-ff", "--no-commit", "FETCH_HEAD"});
            library_.initialize();
            ItemStore::catalog(held, allKinds);
            if (mergeInProgress()) {
                if (run({"rev-list", "--count", "FETCH_HEAD..HEAD"}) == "0") {
                    // Nothing local to keep: a fast-forward, without a merge commit.
                    run({"merge", "--abort"});
                    list({"merge", "--ff-only", "FETCH_HEAD"});
                    library_.initialize();
                } else {
                    list({"commit", "-m", commitMessage});
                }
            }
        } catch (...) {
            std::exception_ptr cause = std::current_exception();
            // A failure of the recovery itself is reported in place of the cause. A cancelled run is taken back
            // too, by a Git run that no stop request ends.
            if (mergeInProgress()) {
                GitRunner(git.settings(), library_.host()).command(root, {"merge", "--abort"});
                library_.initialize();
            }
            std::rethrow_exception(cause);
        }
    }

    step("push");
    run({"push", "--", remote, "HEAD:refs/heads/main"});
    SyncState state;
    state.remote = remote;
    state.lastSync = SyncState::timestamp(library_.host().now());
    state.revision = run({"rev-parse", "HEAD"});
    writeFile(state.data(), syncPath());
}

void LibrarySync::sync(std::string_view remote, std::stop_token stop, const GitProgress& progress) const {
    validateRemote(remote);
    GitRunner git(settings_, library_.host(), std::move(stop));
    library_.locked([&](const Locked& held) { synchronize(held, git, remote, progress); });
}

bool LibrarySync::syncIfNeeded(std::stop_token stop, const GitProgress& progress) const {
    const std::string recorded = remote();
    if (recorded.empty()) return false;
    validateRemote(recorded);
    GitRunner git(settings_, library_.host(), std::move(stop));
    const fs::path root = library_.root();

    // Asked before the lock, so a slow remote never holds it.
    std::optional<std::string> remoteCommit =
        remoteMain(git.command(root, {"ls-remote", "--heads", "--", recorded, "refs/heads/main"}));

    return library_.locked([&](const Locked& held) {
        // The user may have chosen another remote meanwhile: never synchronise with the old one.
        if (remote() != recorded) return false;
        // Without its own repository Git would read one around the library folder.
        if (fileType(root / ".git") == FileType::folder &&
            git.command(root, {"status", "--porcelain", "--ignored", "--", "memories", "skills", "mcps"},
                        GitRunner::listingLimit)
                .empty()) {
            std::string head = git.command(root, {"rev-parse", "HEAD"});
            if (remoteCommit && *remoteCommit == head) return false;
        }
        synchronize(held, git, recorded, progress);
        return true;
    });
}

}  // namespace quillbay
