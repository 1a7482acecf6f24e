#include "store/LibraryHome.h"

#include "store/LockFile.h"
#include "support/Descriptor.h"
#include "support/Failure.h"
#include "support/Uuid.h"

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
    return home->is_absolute() ? *home : fs::absolute(*home);
}

} // namespace

LibraryHome::LibraryHome(std::optional<fs::path> home, fs::path user, Host host)
    : home_(resolveHome(std::move(home), user, host)), user_(std::move(user)), host_(std::move(host)) {}

fs::path LibraryHome::location(Kind kind, std::string_view name) const {
    validateName(name, kind);
    return root() / std::string(id(kind)) / (std::string(name) + std::string(suffix(kind)));
}

fs::path LibraryHome::file(const Item& item) const {
    fs::path path = location(item.kind, item.name);
    return item.kind == Kind::skills ? path / "SKILL.md" : path;
}

void LibraryHome::initialize() const {
    directory(root());
    for (Kind kind : allKinds) directory(root() / std::string(id(kind)));
}

// ssh's rule for its files: a folder someone else may write could hold anything by the time it is read.
// Group-writable stays accepted, as many systems give each user a group of their own.
void LibraryHome::checkOwnFolder(const fs::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) throwErrno(folder);
    if (info.st_uid != ::geteuid() || (info.st_mode & S_IWOTH))
        throw Failure("A pasta " + folder.string() +
                      " é de outro usuário ou pode ser alterada por qualquer usuário. Corrija o dono e as "
                      "permissões e tente de novo.");
}

void LibraryHome::removeLeftovers() const {
    quillbay::removeLeftovers(home_, [](std::string_view name) { return isTemporaryName(name) || isUuid(name); });
    quillbay::removeLeftovers(root(), isTemporaryName);
    for (Kind kind : allKinds) quillbay::removeLeftovers(root() / std::string(id(kind)), isTemporaryName);
    // A skill's SKILL.md is written inside its folder.
    const fs::path skills = root() / std::string(id(Kind::skills));
    std::vector<std::string> names;
    try {
        if (fileType(skills) == FileType::folder) names = listFolder(skills);
    } catch (const std::exception&) {
    }
    for (const std::string& name : names) quillbay::removeLeftovers(skills / name, isTemporaryName);
}

void LibraryHome::withLock(const std::function<void(const Locked&)>& body) const {
    directory(home_);
    checkOwnFolder(home_);
    LockFile lock(home_);
    if (lock.tookOver()) removeLeftovers();
    directory(root());
    checkOwnFolder(root());
    initialize();
    body(Locked(*this));
}

} // namespace quillbay
