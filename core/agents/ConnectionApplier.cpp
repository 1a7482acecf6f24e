#include "core/agents/ConnectionApplier.h"

#include "core/agents/GatewayTool.h"
#include "core/store/ItemStore.h"
#include "core/store/TreeCopy.h"

#include "core/support/Descriptor.h"
#include "core/support/Failure.h"
#include "core/support/Json.h"
#include "core/support/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <set>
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

fs::path besides(const fs::path& path) { return path.parent_path() / (".quillbay-" + makeUuid()); }

// Puts a copy of `from` at `to` in one step: staged beside the target, then moved there without replacing.
void placeCopy(const fs::path& from, const fs::path& to) {
    fs::path staged = besides(to);
    try {
        copyTree(from, staged, true);
        moveItem(staged, to);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staged, ignored);
        throw;
    }
}

// Takes `path` away in one step, so that a crash leaves it whole or gone: moved aside under a temporary
// name, then removed. A removal that fails half-way puts the rest back, for the undo to restore.
void removeWhole(const fs::path& path) {
    if (!fileType(path)) return;
    fs::path aside = besides(path);
    if (::rename(path.c_str(), aside.c_str()) != 0) throwErrno(errno, path);
    try {
        fs::remove_all(aside);
    } catch (...) {
        ::rename(aside.c_str(), path.c_str());
        throw;
    }
}

// Replaces the skill folder at `path` (or puts one where nothing is) with a copy of `source` whose tree digest
// is `after`, in one step: the copy is made and checked beside it, then the two swap places.
void replaceFolder(const fs::path& source, const fs::path& path, const std::string& after, bool replacing) {
    if (!replacing) {
        placeCopy(source, path);
        if (treeDigest(path) != after) throw Failure("A skill mudou. Revise de novo.", FailureKind::changedElsewhere);
        return;
    }
    fs::path staged = besides(path);
    std::error_code ignored;
    try {
        copyTree(source, staged, true);
        if (treeDigest(staged) != after) throw Failure("A skill mudou. Revise de novo.", FailureKind::changedElsewhere);
    } catch (...) {
        fs::remove_all(staged, ignored);
        throw;
    }
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
        // A file system without the exchange: the old folder goes first, as it always did there.
        int error = errno;
        fs::remove_all(staged, ignored);
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) throwErrno(error, path);
        removeItem(path);
        placeCopy(source, path);
        if (treeDigest(path) != after) throw Failure("A skill mudou. Revise de novo.", FailureKind::changedElsewhere);
        return;
    }
    try {
        fs::remove_all(staged);  // the old folder now
    } catch (...) {
        // The old folder, part removed, goes back in place for the undo to restore; the copy goes.
        ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
        fs::remove_all(staged, ignored);
        throw;
    }
}

struct Undo {
    const Change* change;
    std::optional<fs::path> backup;
};

bool sameFile(const fs::path& a, const fs::path& b) {
    struct stat first {
    }, second{};
    if (::lstat(a.c_str(), &first) != 0 || ::lstat(b.c_str(), &second) != 0) return false;
    return (first.st_mode & 07777) == (second.st_mode & 07777) && fileDigest(a) == fileDigest(b);
}

// Puts the backup `from` back at `to`, whatever the apply left there. A folder whose removal failed
// half-way is restored in place, entry by entry, so an entry that cannot go (an immutable file, a
// read-only parent) does not stop the rest; an entry already equal to its backup is not touched.
void restore(const fs::path& from, const fs::path& to) {
    std::optional<FileType> saved = fileType(from);
    std::optional<FileType> there = fileType(to);
    if (saved == FileType::folder && there == FileType::folder) {
        std::vector<std::string> names = listFolder(from);
        for (const std::string& name : listFolder(to))
            if (std::find(names.begin(), names.end(), name) == names.end()) removeItem(to / name);
        for (const std::string& name : names) restore(from / name, to / name);
        struct stat info {};
        if (::lstat(from.c_str(), &info) != 0) throwErrno(errno, from);
        if (::chmod(to.c_str(), info.st_mode & 07777) != 0) throwErrno(errno, to);
        return;
    }
    if (saved == FileType::regular && there == FileType::regular) {
        if (sameFile(from, to)) return;
        // Replaced in one step, so the path is never without a file.
        fs::path staged = to.parent_path() / (".quillbay-" + makeUuid());
        try {
            copyTree(from, staged, true);
            if (::rename(staged.c_str(), to.c_str()) != 0) throwErrno(errno, to);
        } catch (...) {
            std::error_code ignored;
            fs::remove(staged, ignored);
            throw;
        }
        return;
    }
    if (there) removeItem(to);
    placeCopy(from, to);
}

// Walks the undo list backwards. A path that still holds what it held before the apply is left alone;
// a failed step does not stop the walk, so every other path is restored, and the first failure is
// returned. Folders the apply created go last, each only when empty.
std::exception_ptr undo(const std::vector<Undo>& done, const std::vector<fs::path>& created) {
    std::exception_ptr first;
    for (auto entry = done.rbegin(); entry != done.rend(); ++entry) {
        const Change& change = *entry->change;
        try {
            try {
                if (change.current() == change.before) continue;
            } catch (const std::exception&) {
                // Not readable as planned (a half-removed folder holding a link): restored below.
            }
            if (entry->backup) {
                restore(*entry->backup, change.path);
            } else {
                removeItem(change.path);
            }
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    for (auto folder = created.rbegin(); folder != created.rend(); ++folder) ::rmdir(folder->c_str());
    return first;
}

// The folders above `path` that are not there yet, outermost first.
std::vector<fs::path> missingFolders(const fs::path& path) {
    std::vector<fs::path> missing;
    for (fs::path folder = path.parent_path(); !folder.empty() && folder != folder.parent_path();
         folder = folder.parent_path()) {
        if (fileType(folder)) break;
        missing.insert(missing.begin(), folder);
    }
    return missing;
}

// The journal of one apply: every planned change, and, as they come, the paths touched with their backups and
// the folders made. Rewritten whole, atomically, before each change touches its path.
class Journal {
public:
    Journal(fs::path path, const AgentPlan& plan) : path_(std::move(path)) {
        record_["changes"] = json::array();
        for (const Change& change : plan.changes)
            record_["changes"].push_back({{"path", change.path.string()},
                                          {"before", change.before ? json(*change.before) : json(nullptr)},
                                          {"after", change.after ? json(*change.after) : json(nullptr)},
                                          {"folder", change.source.has_value()}});
        record_["touched"] = json::array();
        record_["created"] = json::array();
        save();
    }
    void touching(std::size_t index, const std::optional<fs::path>& backup, const std::vector<fs::path>& created) {
        record_["touched"].push_back({{"change", index}, {"backup", backup ? json(backup->string()) : json(nullptr)}});
        record_["created"] = json::array();
        for (const fs::path& folder : created) record_["created"].push_back(folder.string());
        save();
    }
    void end() { ::unlink(path_.c_str()); }

private:
    void save() { writeFile(compactJson(record_), path_); }

    fs::path path_;
    json record_ = json::object();
};

}  // namespace

std::optional<std::string> Change::current() const {
    std::optional<FileType> type = fileType(path);
    if (!type) return std::nullopt;
    if (source) return treeDigest(path);
    if (*type != FileType::regular) invalidFile(path);
    return fileDigest(path);
}

void ConnectionApplier::apply(const AgentPlan& plan) const {
    library_.locked([&](const Locked& held) {
        recover(held, plan.agent);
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

        // What an apply that died half-way left beside the paths it writes: its staged copies and temporary
        // files, never anything of another name.
        std::set<fs::path> folders;
        for (const Change& change : plan.changes) folders.insert(change.path.parent_path());
        for (const fs::path& folder : folders) removeLeftovers(folder, isTemporaryName);

        const fs::path backupRoot = backupsPath() / makeUuid();
        std::vector<Undo> done;
        std::vector<fs::path> created;
        std::optional<Journal> journal;
        if (!plan.changes.empty()) journal.emplace(journalPath(plan.agent), plan);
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
                for (fs::path& folder : missingFolders(change.path)) created.push_back(std::move(folder));
                journal->touching(static_cast<std::size_t>(&change - plan.changes.data()), backup, created);
                done.push_back({&change, backup});
                if (change.bytes) {
                    writeFile(*change.bytes, change.path);  // atomic: on failure the path is as it was
                    continue;
                }
                if (change.source && change.after) {
                    directory(change.path.parent_path());
                    replaceFolder(*change.source, change.path, *change.after, change.before.has_value());
                } else if (change.before) {
                    removeWhole(change.path);
                }
            }
        } catch (...) {
            if (std::exception_ptr failed = undo(done, created)) std::rethrow_exception(failed);
            if (journal) journal->end();
            throw;
        }
        if (journal) journal->end();
    });
}

void ConnectionApplier::recover(const Locked&, Agent agent) const {
    const fs::path path = journalPath(agent);
    std::optional<std::string> data = readFile(path);
    if (!data) return;
    std::optional<json> record = jsonValue(*data, JsonTop::container);
    auto text = [](const json& value) {
        return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
    };
    std::vector<Change> changes;
    if (record && record->is_object() && record->value("changes", json()).is_array())
        for (const json& entry : (*record)["changes"]) {
            if (!entry.is_object()) continue;
            Change change{fs::path(text(entry.value("path", json())).value_or("")), text(entry.value("before", json())),
                          text(entry.value("after", json())), std::nullopt, std::nullopt};
            // A folder change is judged by its tree digest; the source itself is not needed again.
            if (entry.value("folder", false)) change.source = fs::path("/");
            changes.push_back(std::move(change));
        }
    // The manifest is always the last change: once it holds what was planned, the apply was over.
    bool finished = false;
    try {
        finished = !changes.empty() && !changes.back().path.empty() && changes.back().current() == changes.back().after;
    } catch (const std::exception&) {
    }
    if (!finished && record && record->is_object()) {
        std::vector<Undo> done;
        for (const json& entry : record->value("touched", json::array())) {
            if (!entry.is_object() || !entry.value("change", json()).is_number_unsigned()) continue;
            std::size_t index = entry["change"].get<std::size_t>();
            if (index >= changes.size() || changes[index].path.empty()) continue;
            // A file is always whole, written or put back in one step: one holding neither what it held nor what was
            // planned was written since by someone else (Claude Code rewrites its file as it runs). That is newer
            // than the backup, and the next plan starts from it. A folder may be half put back by an undo cut short.
            try {
                std::optional<std::string> now = changes[index].source ? std::nullopt : changes[index].current();
                if (now && now != changes[index].before && now != changes[index].after) continue;
            } catch (const std::exception&) {
                // Not a regular file any more: put back below, as the undo does.
            }
            std::optional<std::string> backup = text(entry.value("backup", json()));
            // A backup removed by hand since cannot be put back: the path stays as the apply left it, whole.
            if (backup && !fileType(*backup)) continue;
            done.push_back({&changes[index], backup ? std::optional<fs::path>(*backup) : std::nullopt});
        }
        std::vector<fs::path> created;
        for (const json& folder : record->value("created", json::array()))
            if (std::optional<std::string> name = text(folder)) created.emplace_back(*name);
        if (std::exception_ptr failed = undo(done, created)) std::rethrow_exception(failed);
    }
    ::unlink(path.c_str());
}

}  // namespace quillbay
