#include "core/store/RepositoryImport.h"

#include "core/store/GitRunner.h"
#include "core/store/PrivateFolder.h"
#include "core/support/Cancelled.h"
#include "core/support/Failure.h"
#include "core/support/Process.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>

namespace quillbay {

namespace {

const char* const cannotDownload =
    "Não foi possível baixar o repositório. Confira o endereço, o acesso público e a instalação do Git.";
const char* const tooSlow = "O GitHub demorou para responder. Tente de novo.";
const char* const unreadable = "Não foi possível ler o repositório.";
const char* const noSkill = "Nenhum SKILL.md válido neste repositório.";
const char* const noServer = "Nenhum MCP compatível. Procure um comando ou URL no README e use a aba Comando ou URL.";

void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw Cancelled();
}

// One fixed Git run: the address always comes after "--", so no text of the user's is read as an option,
// and the environment is exactly these variables, so nothing of the user's Git set-up takes part.
void clone(const GitHubSource& source, const fs::path& temporary, const GitRunner& git) {
    Process process;
    process.arguments = {"-c", "core.hooksPath=/dev/null", "clone", "--depth=1", "--no-tags", "--no-recurse-submodules",
                         "--", source.address(),           "source"};
    process.environment = {{"PATH", "/usr/bin:/bin"},
                           {"HOME", temporary.string()},
                           {"GIT_CONFIG_NOSYSTEM", "1"},
                           {"GIT_ALLOW_PROTOCOL", "https"},
                           {"GIT_TERMINAL_PROMPT", "0"}};
    process.workingDirectory = temporary;
    // Git's own messages are discarded; its standard output is not ours to share either (it may be a protocol
    // stream, as in the MCP server).
    process.standardOutput = Sink::discard;
    process.standardError = Sink::discard;

    // A Git that is not installed is one of the reasons the sentence names.
    ProcessResult result = git.run(std::move(process), cannotDownload);
    if (result.timedOut) throw Failure(tooSlow);
    if (!result.succeeded()) throw Failure(cannotDownload);
}

void collect(const fs::path& entry, const std::string& name, Kind kind, std::vector<ImportChoice>& found) {
    if (kind == Kind::skills && name == "SKILL.md") {
        try {
            found.emplace_back(SkillFolder(entry.parent_path()));
        } catch (const std::exception&) {
            // Not a valid skill: passed over silently.
        }
    } else if (kind == Kind::mcps && (name == ".mcp.json" || name == "mcp.json" || name == "server.json")) {
        try {
            if (fileType(entry) != FileType::regular) return;
            std::optional<std::string> bytes = readFile(entry);
            if (!bytes) return;
            for (ServerDefinition& definition : ServerDefinition::discover(*bytes))
                found.emplace_back(std::move(definition));
        } catch (const std::exception&) {
            // Unreadable: passed over.
        }
    }
}

// Depth first, hidden entries included, links reported but never followed; names in byte order so
// that equal names come out in the same order on every file system.
void walk(const fs::path& folder, Kind kind, const std::stop_token& stop, std::vector<ImportChoice>& found) {
    std::vector<std::string> names;
    try {
        names = listFolder(folder);
    } catch (const std::exception&) {
        return;  // a sub-folder that cannot be listed is passed over
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        throwIfStopped(stop);
        if (name == ".git" || name == "node_modules") continue;
        fs::path entry = folder / name;
        collect(entry, name, kind, found);
        std::optional<FileType> type;
        try {
            type = fileType(entry);
        } catch (const std::exception&) {
            continue;
        }
        if (type == FileType::folder) walk(entry, kind, stop, found);
    }
}

}  // namespace

std::vector<ImportChoice> RepositoryImport::discover(const fs::path& folder, Kind kind, std::stop_token stop) {
    std::vector<ImportChoice> found;
    try {
        if (fileType(folder) != FileType::folder) throw Failure(unreadable);
        listFolder(folder);
    } catch (const std::system_error&) {
        throw Failure(unreadable);
    }
    if (kind == Kind::memories) return found;
    walk(folder, kind, stop, found);
    std::stable_sort(found.begin(), found.end(),
                     [](const ImportChoice& a, const ImportChoice& b) { return a.name() < b.name(); });
    return found;
}

RepositoryImport::RepositoryImport(GitHubSource source, Kind kind, std::stop_token stop, const GitSettings& git,
                                   const GitProgress& progress, Host host)
    : temporary_(createPrivateFolder(host.temporaryFolder())), source_(std::move(source)) {
    try {
        if (progress) progress("clone");
        clone(source_, temporary_, GitRunner(git, std::move(host), stop));
        fs::path clone = temporary_ / "source";
        fs::remove_all(clone / ".git");
        choices_ = discover(clone, kind, stop);
        if (choices_.empty()) throw Failure(kind == Kind::skills ? noSkill : noServer);
    } catch (...) {
        removeQuietly(temporary_);
        throw;
    }
}

RepositoryImport::~RepositoryImport() { removeQuietly(temporary_); }

}  // namespace quillbay
