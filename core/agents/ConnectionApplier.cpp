#include "agents/ConnectionApplier.h"

#include "agents/GatewayTool.h"
#include "store/ItemStore.h"
#include "store/TreeCopy.h"

#include "support/Failure.h"
#include "support/Uuid.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quillbay {

namespace {

const char* const filesChanged = "Os arquivos mudaram. Revise a conexão novamente.";

[[noreturn]] void invalidFile(const fs::path& path) { throw Failure("Arquivo inválido ou link em " + path.string()); }

// Removes a file, or a folder with everything in it; links inside are removed, never followed.
void removeItem(const fs::path& path) {
    if (!fileType(path)) return;
    fs::remove_all(path);
}

// Puts a copy of `from` at `to` in one step: staged beside the target, then moved there without replacing.
void placeCopy(const fs::path& from, const fs::path& to) {
    fs::path staged = to.parent_path() / (".quillbay-" + makeUuid());
    try {
        copyTree(from, staged, true);
        moveItem(staged, to);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staged, ignored);
        throw;
    }
}

struct Undo {
    fs::path path;
    std::optional<fs::path> backup;
    bool touched = false;  // the apply wrote or removed something at the path
};

// Walks the undo list backwards; a restore that fails stops the walk and is what the caller reports.
void undo(const std::vector<Undo>& done) {
    for (auto entry = done.rbegin(); entry != done.rend(); ++entry) {
        // A path whose change failed before touching it still holds what it held: nothing to remove.
        if (!entry->touched) continue;
        try {
            removeItem(entry->path);
        } catch (const std::exception&) {
            // A path that cannot be removed is left for the restore to report.
        }
        if (entry->backup) placeCopy(*entry->backup, entry->path);
    }
}

} // namespace

std::optional<std::string> Change::current() const {
    std::optional<FileType> type = fileType(path);
    if (!type) return std::nullopt;
    if (source) return treeDigest(path);
    if (*type != FileType::regular) invalidFile(path);
    return fileDigest(path);
}

void ConnectionApplier::apply(const AgentPlan& plan) const {
    library_.locked([&](const Locked& held) {
        for (const auto& [file, recorded] : plan.inputs) {
            std::optional<FileType> type = fileType(file);
            if (!type) {
                if (recorded) throw Failure(filesChanged, FailureKind::changedElsewhere);
                continue;
            }
            if (*type != FileType::regular) invalidFile(file);
            if (!recorded || fileDigest(file) != *recorded) throw Failure(filesChanged, FailureKind::changedElsewhere);
        }

        if (!plan.disconnect) {
            const Kind kinds[] = {Kind::skills, Kind::mcps};
            std::map<std::string, std::string> versions;
            for (const Item& item : ItemStore::catalog(held, kinds))
                versions[std::string(id(item.kind)) + "/" + item.name] = item.version;
            const Failure changed(filesChanged, FailureKind::changedElsewhere);
            if (versions != plan.versions) throw changed;
            if (!executableFile(plan.command)) throw changed;
            if (plan.access.gateway && GatewayTool(library_).digest(plan.command) != plan.commandDigest) throw changed;
        }

        const fs::path backupRoot = backupsPath() / makeUuid();
        std::vector<Undo> done;
        try {
            for (const Change& change : plan.changes) {
                if (change.current() != change.before)
                    throw Failure("Arquivo alterado. Revise a conexão novamente.", FailureKind::changedElsewhere);
                std::optional<fs::path> backup;
                if (change.before) {
                    backup = backupRoot / fs::absolute(change.path).lexically_normal().string().substr(1);
                    directory(backup->parent_path());
                    copyTree(change.path, *backup, true);
                }
                done.push_back({change.path, backup});
                Undo& entry = done.back();
                if (change.bytes) {
                    writeFile(*change.bytes, change.path);  // atomic: on failure the path is as it was
                    entry.touched = true;
                    continue;
                }
                if (change.before) {
                    entry.touched = true;
                    removeItem(change.path);
                }
                if (change.source && change.after) {
                    directory(change.path.parent_path());
                    placeCopy(*change.source, change.path);
                    entry.touched = true;
                    if (treeDigest(change.path) != *change.after)
                        throw Failure("A skill mudou. Revise de novo.", FailureKind::changedElsewhere);
                }
            }
        } catch (...) {
            undo(done);
            throw;
        }
    });
}

} // namespace quillbay
