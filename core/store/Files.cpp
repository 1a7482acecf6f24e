/*
 * Reads, writes, hashes and clears files through a Disk, whose error numbers become exceptions
 * here. Reads share judgeRead, so a link or a special file is refused in the same words
 * everywhere. A write fills a temporary file beside the target and renames it over the target, so
 * the target is never seen half written; removeLeftovers can clear what an interrupted write
 * leaves, given a test such as isTemporaryName. A tree's digest is built from one record per file,
 * in a fixed order of names.
 */
#include "core/store/Files.h"

#include "core/store/HeldLock.h"

#include "core/support/Descriptor.h"
#include "core/support/Failure.h"
#include "core/support/Text.h"
#include "core/support/Uuid.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quillbay {

namespace {

class Sha256 {
public:
    Sha256() : context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        // Fetched once: an implicit fetch on every digest takes a lock shared by all threads.
        static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        if (!context || !algorithm || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1)
            throw std::runtime_error("SHA-256 unavailable");
    }
    void update(const void* data, std::size_t size) { EVP_DigestUpdate(context.get(), data, size); }
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // Finishes the digest, so it is called once, after the last update; another digest needs a new
    // object.
    std::string hex() {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context.get(), out, &length);
        static const char* digits = "0123456789abcdef";
        std::string text;
        text.reserve(length * 2);
        for (unsigned int i = 0; i < length; ++i) {
            // High half first: the byte 0xA7 becomes "a7".
            text.push_back(digits[out[i] >> 4]);
            text.push_back(digits[out[i] & 0x0F]);
        }
        return text;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context;
};

// A refusal or error of the disk's read of `path`, as readFile throws it; nothing when it succeeded.
void judgeRead(int error, const fs::path& path) {
    if (error == 0) return;
    // This code is Disk's own and not a system error number, so it has to be caught before
    // throwErrno.
    if (error == Disk::notRegular) throw Failure("Arquivo inválido ou link em " + path.string());
    throwErrno(error, path);
}

// Feeds a regular file (opened without following links) to `sha` in chunks.
void feedFile(const fs::path& path, Sha256& sha, const Disk& disk) {
    // When the read fails midway, the digest has taken in part of the file; the exception keeps
    // that partial result from being used.
    judgeRead(disk.stream(path, [&](std::string_view chunk) { sha.update(chunk); }), path);
}

}  // namespace

std::vector<std::string> listFolder(const fs::path& folder, const Disk& disk) {
    std::vector<std::string> names;
    if (int error = disk.list(folder, names)) throwErrno(error, folder);
    return names;
}

namespace {

// Compares in lower case, so ".GIT" and "server.PEM" are refused as well, and the prefix test
// covers names such as ".env.local". It looks at the name alone, so folders are refused in the
// same way as files.
bool refusedInTree(const std::string& name) {
    std::string lower = text::lowercased(name);
    static const char* exact[] = {".git", ".gitattributes", ".gitmodules", ".ssh", "node_modules", ".ds_store"};
    for (const char* refused : exact)
        if (lower == refused) return true;
    auto endsWith = [&](std::string_view tail) {
        return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    return lower.starts_with(".env") || endsWith(".pem") || endsWith(".key");
}

void walkTree(const fs::path& folder, const std::string& prefix, Sha256& tree, const Disk& disk) {
    if (fileType(folder, disk) != FileType::folder) throw Failure("Pasta inválida em " + folder.string());
    std::vector<std::string> names = listFolder(folder, disk);
    // The disk may list names in another order each time; without the sort, equal trees could get
    // different digests.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return text::compareUtf16(a, b) < 0; });
    for (const std::string& name : names) {
        fs::path entry = folder / name;
        // A name that is not UTF-8 cannot be recorded faithfully.
        if (!text::isValidUtf8(name)) throw Failure("Arquivo inválido ou link em " + entry.string());
        if (refusedInTree(name)) throw Failure("Remova o arquivo sensível ou local antes de importar: " + name);
        FileStatus status;
        if (int error = disk.status(entry, status)) {
            if (error == ENOENT) continue;  // vanished while walking
            throwErrno(error, entry);
        }
        if (status.type == FileType::folder) {
            // The prefix carries the path from the root, so "b.txt" in folder "a" is recorded as
            // "a/b.txt". An empty folder adds no record and leaves the digest unchanged.
            walkTree(entry, prefix + name + "/", tree, disk);
            continue;
        }
        if (status.type != FileType::regular) throw Failure("Arquivo inválido ou link em " + entry.string());
        bool executable = status.mode & S_IXUSR;
        Sha256 content;
        feedFile(entry, content, disk);
        // JSON quoting marks where the path ends, so two different records cannot run together
        // into the same bytes. Changing the fields or their order changes the digest of every tree
        // that has a file.
        nlohmann::json record = nlohmann::json::array({prefix + name, executable, content.hex()});
        tree.update(record.dump());
    }
}

// Makes one folder with mode 0700 whatever the umask; an existing one is fine.
void makeFolder(const fs::path& path, const Disk& disk) {
    int error = disk.makeFolder(path);
    // An existing entry of another type also gives EEXIST; directory finds that out by asking for
    // the type afterwards.
    if (error != 0 && error != EEXIST) throwErrno(error, path);
}

void makeFolders(const fs::path& path, const Disk& disk) {
    fs::path parent = path.parent_path();
    // Creates missing ancestors first. The recursion ends at an existing folder, at the root,
    // which is its own parent, or at a relative name with no parent.
    if (!parent.empty() && parent != path && !fileType(parent, disk)) makeFolders(parent, disk);
    makeFolder(path, disk);
}

}  // namespace

std::optional<FileType> fileType(const fs::path& path, const Disk& disk) {
    FileStatus status;
    if (int error = disk.status(path, status)) {
        // Only a missing entry gives an empty result; other errors throw, so callers don't take an
        // unreadable path for a free one.
        if (error == ENOENT) return std::nullopt;
        throwErrno(error, path);
    }
    return status.type;
}

void directory(const fs::path& path, const Disk& disk) {
    if (!fileType(path, disk)) makeFolders(path, disk);
    if (fileType(path, disk) != FileType::folder) throw Failure("Pasta inválida ou link em " + path.string());
}

bool readRegular(const Disk& disk, const fs::path& path, std::string& bytes, FileStatus& status,
                 const OpenFolder* folder) {
    // With an open folder, only the last part of the path is used for the read; the full path
    // still serves the error message.
    int error = folder ? folder->read(path.filename().string(), bytes, status) : disk.read(path, bytes, status);
    if (error == ENOENT) return false;
    judgeRead(error, path);
    return true;
}

std::optional<std::string> readFile(const fs::path& path, const Disk& disk) {
    std::string bytes;
    FileStatus status;
    if (!readRegular(disk, path, bytes, status)) return std::nullopt;
    return bytes;
}

void writeFile(std::string_view bytes, const fs::path& target, const Disk& disk) {
    fs::path parent = target.parent_path();
    directory(parent, disk);
    // A termination signal waits for the temporary file to be renamed or removed, so it never leaves one.
    HeldLock::Step step;
    // In the target's own folder, because a rename cannot cross file systems. The name must keep
    // the form that isTemporaryName recognises.
    fs::path temporary = parent / (".quillbay-" + makeUuid());
    WriteOutcome written = disk.writeNew(temporary, bytes);
    if (written.error != 0) {
        // If the file was not created here, whatever has that name belongs to something else and
        // stays.
        if (written.created) disk.remove(temporary);
        throw Failure("Não foi possível escrever em " + parent.string());
    }
    // The data is on disk before the rename makes it the item.
    if (disk.replace(temporary, target) != 0) {
        disk.remove(temporary);
        throw Failure("Falha ao salvar " + target.string());
    }
    // The rename is a change to the folder, so the folder is synced too for it to last through a
    // power cut.
    disk.syncFolder(parent);
}

std::string digest(std::string_view bytes) {
    Sha256 sha;
    sha.update(bytes);
    return sha.hex();
}

std::string fileDigest(const fs::path& path, const Disk& disk) {
    Sha256 sha;
    feedFile(path, sha, disk);
    return sha.hex();
}

std::string treeDigest(const fs::path& folder, const Disk& disk) {
    Sha256 tree;
    walkTree(folder, "", tree, disk);
    return tree.hex();
}

bool isTemporaryName(std::string_view name) {
    constexpr std::string_view prefix = ".quillbay-";
    return name.starts_with(prefix) && isUuid(name.substr(prefix.size()));
}

void removeLeftovers(const fs::path& folder, const std::function<bool(std::string_view)>& leftover, const Disk& disk) {
    std::vector<std::string> names;
    // Clearing up is optional work: a folder that is missing or cannot be read just ends it,
    // without an error for the caller.
    try {
        if (fileType(folder, disk) != FileType::folder) return;
        names = listFolder(folder, disk);
    } catch (const std::exception&) {
        return;
    }
    for (const std::string& name : names)
        if (leftover(name)) disk.removeTree(folder / name);
}

void moveItem(const fs::path& from, const fs::path& to, const Disk& disk) {
    if (int error = disk.move(from, to))
        throw std::system_error(error, std::generic_category(), from.string() + " -> " + to.string());
}

bool executableFile(const fs::path& path) {
    struct stat info {};
    // stat follows links, so a link to a program counts. The regular file test is needed because
    // folders carry execute bits too.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace quillbay
