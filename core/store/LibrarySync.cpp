#include "store/Library.h"

#include "store/SyncState.h"
#include "support/Failure.h"
#include "support/Text.h"
#include "support/Url.h"

#include <exception>
#include <system_error>

namespace quillbay {

namespace {

const char* const gitMissing = "Git indisponível. Instale o pacote git.";
const char* const refusedAddress = "Use um endereço SSH, HTTPS sem credenciais ou caminho absoluto.";
const char* const foreignTree = "Use um repositório exclusivo do Quillbay, sem links ou arquivos externos.";
const char* const noMain = "O remoto precisa ter a branch main ou estar vazio.";
const char* const commitMessage = "Quillbay · sincronização";

// Fixed for every run: the same author and committer, never a signature, never a repository hook.
const std::vector<std::string> fixedOptions{"-c", "user.name=Quillbay",      "-c", "user.email=quillbay@localhost",
                                            "-c", "commit.gpgSign=false",    "-c", "core.hooksPath=/dev/null"};

Environment gitEnvironment(const GitSettings& settings) {
    Environment inherited = settings.environment ? *settings.environment : currentEnvironment();
    Environment environment;
    // No inherited GIT_ variable may point Git at another repository, configuration or program.
    for (auto& [name, value] : inherited)
        if (!name.starts_with("GIT_")) environment.emplace(name, value);
    environment["GIT_TERMINAL_PROMPT"] = "0";
    environment["GIT_ALLOW_PROTOCOL"] = "file:ssh:https";
    environment["GIT_SSH_COMMAND"] = "ssh -o BatchMode=yes -o ConnectTimeout=15";
    return environment;
}

// Line breaks removed from both ends; spaces and tabs stay.
std::string withoutOuterLineBreaks(const std::string& utf8) {
    std::u32string points = text::codePoints(utf8);
    std::size_t begin = 0, end = points.size();
    while (begin < end && text::isLineBreak(points[begin])) ++begin;
    while (end > begin && text::isLineBreak(points[end - 1])) --end;
    if (begin == 0 && end == points.size()) return utf8;
    return text::utf8(std::u32string_view(points).substr(begin, end - begin));
}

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
    static const text::Regex pattern(
        "^([a-zA-Z0-9_][a-zA-Z0-9_.-]*@)?[a-zA-Z0-9_][a-zA-Z0-9_.-]*:[a-zA-Z0-9_./~+-]+$");
    return pattern.matches(remote) && remote.find("://") == std::string_view::npos;
}

} // namespace

fs::path Library::syncPath() const { return home() / "sync.json"; }

std::string Library::remote() const {
    std::optional<std::string> data = readFile(syncPath());
    if (!data) return "";
    return SyncState::read(*data).remote;
}

void Library::validateRemote(std::string_view remote) {
    // Text that is not UTF-8 could not be recorded and read back as the same address.
    if (!text::isValidUtf8(remote)) throw Failure(refusedAddress);
    for (char32_t c : text::codePoints(remote))
        if (c == 0 || text::isWhiteSpace(c) || text::isLineBreak(c)) throw Failure(refusedAddress);
    if (urlForm(remote) || remote.starts_with("/") || scpForm(remote)) return;
    throw Failure(refusedAddress);
}

std::string Library::git(const std::vector<std::string>& words, const GitSettings& settings) const {
    Process process;
    process.program = settings.program;
    process.arguments = fixedOptions;
    process.arguments.insert(process.arguments.end(), words.begin(), words.end());
    process.environment = gitEnvironment(settings);
    process.workingDirectory = root();
    process.timeLimit = settings.timeLimit;

    ProcessResult result;
    try {
        result = process.run();
    } catch (const std::system_error& error) {
        std::error_code ignored;
        if (error.code() == std::errc::no_such_file_or_directory && !fs::exists(settings.program, ignored))
            throw Failure(gitMissing);
        throw;
    }
    if (result.succeeded()) return withoutOuterLineBreaks(text::replacingInvalidUtf8(result.output));

    std::string message = text::trimmed(text::replacingInvalidUtf8(result.errorOutput));
    // A merge stopped by conflicts explains itself on standard output only.
    if (message.empty() && !result.timedOut) message = text::trimmed(text::replacingInvalidUtf8(result.output));
    if (message.empty()) throw Failure(gitMissing);
    throw Failure(message);
}

void Library::validateTree(std::string_view name, const GitSettings& settings) const {
    static const text::Regex allowedPath("^(memories/[^/]+[.]md|mcps/[^/]+[.]json|skills/[^/]+/.+)$");
    std::string listing = git({"ls-tree", "-r", "-z", std::string(name)}, settings);
    for (std::string_view entry : pieces(listing, '\0')) {
        std::vector<std::string_view> fields = pieces(entry, '\t');
        if (fields.size() != 2) throw Failure(foreignTree);
        if (!fields[0].starts_with("100644 blob ") && !fields[0].starts_with("100755 blob ")) throw Failure(foreignTree);
        if (!allowedPath.matches(fields[1])) throw Failure(foreignTree);
        for (std::string_view part : pieces(fields[1], '/')) {
            std::string lower = text::lowercased(part);
            if (lower == ".git" || lower == ".gitattributes" || lower == ".gitmodules") throw Failure(foreignTree);
        }
    }
}

void Library::synchronize(std::string_view remoteAddress, const GitSettings& settings) const {
    const std::string remote(remoteAddress);
    auto run = [&](const std::vector<std::string>& words) { return git(words, settings); };
    const fs::path repository = root() / ".git";
    auto mergeInProgress = [&] { return fileType(repository / "MERGE_HEAD").has_value(); };

    catalog(allKinds);

    if (!fileType(repository)) {
        run({"init", "-b", "main"});
        run({"commit", "--allow-empty", "-m", "Quillbay"});
    }
    if (fileType(repository) != FileType::folder || run({"branch", "--show-current"}) != "main" || mergeInProgress())
        throw Failure("Conclua a operação Git pendente e volte à branch main em " + root().string());

    run({"add", "-f", "-A", "--", "memories", "skills", "mcps"});
    validateTree(run({"write-tree"}), settings);
    if (!run({"diff", "--cached", "--name-only"}).empty()) run({"commit", "-m", commitMessage});

    // The address always follows "--", so Git never reads it as an option.
    std::string heads = run({"ls-remote", "--heads", "--", remote});
    if (!heads.empty()) {
        if (!remoteMain(heads)) throw Failure(noMain);
        run({"fetch", "--no-tags", "--", remote, "refs/heads/main"});
        validateTree("FETCH_HEAD", settings);
        try {
            run({"merge", "--allow-unrelated-histories", "--no-ff", "--no-commit", "FETCH_HEAD"});
            initialize();
            catalog(allKinds);
            if (mergeInProgress()) {
                if (run({"rev-list", "--count", "FETCH_HEAD..HEAD"}) == "0") {
                    // Nothing local to keep: a fast-forward, without a merge commit.
                    run({"merge", "--abort"});
                    run({"merge", "--ff-only", "FETCH_HEAD"});
                    initialize();
                } else {
                    run({"commit", "-m", commitMessage});
                }
            }
        } catch (...) {
            std::exception_ptr cause = std::current_exception();
            // A failure of the recovery itself is reported in place of the cause.
            if (mergeInProgress()) {
                run({"merge", "--abort"});
                initialize();
            }
            std::rethrow_exception(cause);
        }
    }

    run({"push", "--", remote, "HEAD:refs/heads/main"});
    SyncState state;
    state.remote = remote;
    state.lastSync = SyncState::timestamp(Clock::now());
    state.revision = run({"rev-parse", "HEAD"});
    writeFile(state.data(), syncPath());
}

void Library::sync(std::string_view remote, const GitSettings& settings) const {
    validateRemote(remote);
    locked([&] { synchronize(remote, settings); });
}

bool Library::syncIfNeeded(const GitSettings& settings) const {
    const std::string recorded = remote();
    if (recorded.empty()) return false;
    validateRemote(recorded);

    // Asked before the lock, so a slow remote never holds it.
    std::optional<std::string> remoteCommit =
        remoteMain(git({"ls-remote", "--heads", "--", recorded, "refs/heads/main"}, settings));

    return locked([&] {
        // The user may have chosen another remote meanwhile: never synchronise with the old one.
        if (remote() != recorded) return false;
        // Without its own repository Git would read one around the library folder.
        if (fileType(root() / ".git") == FileType::folder &&
            git({"status", "--porcelain", "--ignored", "--", "memories", "skills", "mcps"}, settings).empty()) {
            std::string head = git({"rev-parse", "HEAD"}, settings);
            if (remoteCommit && *remoteCommit == head) return false;
        }
        synchronize(recorded, settings);
        return true;
    });
}

} // namespace quillbay
