/*
 * Resolves where the library lives, builds item paths, and runs work under the library lock.
 * Locked work first makes and checks the home, takes the lock, clears leftovers if the lock was
 * taken over, then prepares the library folders before the body runs. Folder work goes through the
 * host's disk.
 */
#include "core/store/LibraryHome.h"

#include "core/store/LockFile.h"
#include "core/support/Descriptor.h"
#include "core/support/Failure.h"
#include "core/support/Uuid.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillbay {

namespace {

fs::path resolveHome(std::optional<fs::path> home, const fs::path& user, const Host& host) {
    if (!home) {
        std::optional<std::string> variable = host.variable("QUILLBAY_HOME");
        // An empty value would name the working folder: treat it as unset.
        if (variable && !variable->empty()) home = fs::path(*variable);
        else home = user / ".quillbay";
    }
    // A relative path is fixed against the working folder here, once, so a later change of that
    // folder does not move the library.
    return home->is_absolute() ? *home : fs::absolute(*home);
}

}  // namespace

// Members initialise in declaration order: `home_` reads `user` and `host` before they are moved
// from.
LibraryHome::LibraryHome(std::optional<fs::path> home, fs::path user, Host host)
    : home_(resolveHome(std::move(home), user, host)), user_(std::move(user)), host_(std::move(host)) {}

fs::path LibraryHome::location(Kind kind, std::string_view name) const {
    // Checked before any path is built, so a name holding "/" or ".." cannot leave the kind's
    // folder. An mcps item "files" gives library/mcps/files.json.
    validateName(name, kind);
    return root() / std::string(id(kind)) / (std::string(name) + std::string(suffix(kind)));
}

fs::path LibraryHome::file(const Item& item) const {
    fs::path path = location(item.kind, item.name);
    return item.kind == Kind::skills ? path / "SKILL.md" : path;
}

void LibraryHome::initialize() const {
    const Disk& disk = *host_.disk;
    directory(root(), disk);
    for (Kind kind : allKinds) directory(root() / std::string(id(kind)), disk);
}

// ssh's rule for its files: a folder someone else may write could hold anything by the time it is read.
// Group-writable stays accepted, as many systems give each user a group of their own.
void LibraryHome::checkOwnFolder(const fs::path& folder) const {
    FileStatus status;
    if (int error = host_.disk->status(folder, status)) throwErrno(error, folder);
    // Mode 0775 passes and 0777 is refused.
    if (status.owner != ::geteuid() || (status.mode & S_IWOTH))
        throw Failure("A pasta " + folder.string() +
                      " é de outro usuário ou pode ser alterada por qualquer usuário. Corrija o dono e as "
                      "permissões e tente de novo.");
}

void LibraryHome::removeLeftovers() const {
    const Disk& disk = *host_.disk;
    quillbay::removeLeftovers(
        home_, [](std::string_view name) { return isTemporaryName(name) || isUuid(name); }, disk);
    quillbay::removeLeftovers(root(), isTemporaryName, disk);
    for (Kind kind : allKinds) quillbay::removeLeftovers(root() / std::string(id(kind)), isTemporaryName, disk);
    // A skill's SKILL.md is written inside its folder.
    const fs::path skills = root() / std::string(id(Kind::skills));
    std::vector<std::string> names;
    // A failed listing only skips the cleaning inside skill folders; the locked operation still
    // goes on.
    try {
        if (fileType(skills, disk) == FileType::folder) names = listFolder(skills, disk);
    } catch (const std::exception&) {
    }
    for (const std::string& name : names) quillbay::removeLeftovers(skills / name, isTemporaryName, disk);
}

void LibraryHome::withLock(const std::function<void(const Locked&)>& body) const {
    directory(home_, *host_.disk);
    checkOwnFolder(home_);
    LockFile lock(home_);
    // Must follow the lock: before it, these files could belong to a running operation.
    if (lock.tookOver()) removeLeftovers();
    directory(root(), *host_.disk);
    checkOwnFolder(root());
    initialize();
    body(Locked(*this));
}

}  // namespace quillbay
