#include "store/Files.h"

#include "store/HeldLock.h"

#include "support/Failure.h"
#include "support/Text.h"
#include "support/Uuid.h"
#include "support/Descriptor.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <limits>
#include <fcntl.h>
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
    std::string hex() {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context.get(), out, &length);
        static const char* digits = "0123456789abcdef";
        std::string text;
        text.reserve(length * 2);
        for (unsigned int i = 0; i < length; ++i) {
            text.push_back(digits[out[i] >> 4]);
            text.push_back(digits[out[i] & 0x0F]);
        }
        return text;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context;
};

constexpr std::size_t chunkSize = 1 << 20;

// Feeds a regular file (opened without following links) to `sha` in chunks.
void feedFile(const fs::path& path, Sha256& sha) {
    Descriptor file = openRegular(path);
    if (!file.open()) throwErrno(ENOENT, path);
    std::vector<char> buffer(chunkSize);
    for (;;) {
        ssize_t n = readSome(file.fd, buffer.data(), buffer.size());
        if (n < 0) throwErrno(path);
        if (n == 0) break;
        sha.update(buffer.data(), static_cast<std::size_t>(n));
    }
}

}  // namespace

std::vector<std::string> listFolder(const fs::path& folder) {
    struct CloseDir { void operator()(DIR* d) const { ::closedir(d); } };
    std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
    if (!dir) throwErrno(folder);
    std::vector<std::string> names;
    errno = 0;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    if (errno != 0) throwErrno(folder);
    return names;
}

namespace {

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

void walkTree(const fs::path& folder, const std::string& prefix, Sha256& tree) {
    if (fileType(folder) != FileType::folder) throw Failure("Pasta inválida em " + folder.string());
    std::vector<std::string> names = listFolder(folder);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return text::compareUtf16(a, b) < 0; });
    for (const std::string& name : names) {
        fs::path entry = folder / name;
        // A name that is not UTF-8 cannot be recorded faithfully.
        if (!text::isValidUtf8(name)) throw Failure("Arquivo inválido ou link em " + entry.string());
        if (refusedInTree(name)) throw Failure("Remova o arquivo sensível ou local antes de importar: " + name);
        std::optional<FileType> type = fileType(entry);
        if (!type) continue;  // vanished while walking
        if (*type == FileType::folder) {
            walkTree(entry, prefix + name + "/", tree);
            continue;
        }
        if (*type != FileType::regular) throw Failure("Arquivo inválido ou link em " + entry.string());
        struct stat info {};
        bool executable = ::lstat(entry.c_str(), &info) == 0 && (info.st_mode & S_IXUSR);
        Sha256 content;
        feedFile(entry, content);
        nlohmann::json record = nlohmann::json::array({prefix + name, executable, content.hex()});
        tree.update(record.dump());
    }
}

// Makes one folder with mode 0700 whatever the umask; an existing one is fine.
void makeFolder(const fs::path& path) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        ::chmod(path.c_str(), 0700);
        return;
    }
    if (errno != EEXIST) throwErrno(path);
}

void makeFolders(const fs::path& path) {
    fs::path parent = path.parent_path();
    if (!parent.empty() && parent != path && !fileType(parent)) makeFolders(parent);
    makeFolder(path);
}

} // namespace

std::optional<FileType> fileType(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throwErrno(path);
    }
    if (S_ISREG(info.st_mode)) return FileType::regular;
    if (S_ISDIR(info.st_mode)) return FileType::folder;
    if (S_ISLNK(info.st_mode)) return FileType::link;
    return FileType::other;
}

void directory(const fs::path& path) {
    if (!fileType(path)) makeFolders(path);
    if (fileType(path) != FileType::folder) throw Failure("Pasta inválida ou link em " + path.string());
}

Descriptor openRegular(const fs::path& path, struct stat* info, int folder, const char* relative) {
    const char* opened = relative ? relative : path.c_str();
    Descriptor file(::openat(folder, opened, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat own {};
    if (!info) info = &own;
    if (!file.open()) {
        int error = errno;
        if (error == ENOENT) return file;
        if (error == ELOOP) throw Failure("Arquivo inválido ou link em " + path.string());
        // The type is judged before any open error: a socket or an unreadable folder is refused as such.
        if (::fstatat(folder, opened, info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info->st_mode))
            throw Failure("Arquivo inválido ou link em " + path.string());
        throwErrno(error, path);
    }
    if (::fstat(file.fd, info) != 0) throwErrno(path);
    if (!S_ISREG(info->st_mode)) throw Failure("Arquivo inválido ou link em " + path.string());
    return file;
}

std::optional<std::string> readFile(const fs::path& path) {
    struct stat info {};
    Descriptor file = openRegular(path, &info);
    if (!file.open()) return std::nullopt;
    std::string bytes;
    if (!readAll(file.fd, bytes, std::numeric_limits<std::size_t>::max(), static_cast<std::size_t>(info.st_size)))
        throwErrno(path);
    return bytes;
}

void writeFile(std::string_view bytes, const fs::path& target) {
    fs::path parent = target.parent_path();
    directory(parent);
    // A termination signal waits for the temporary file to be renamed or removed, so it never leaves one.
    HeldLock::Step step;
    fs::path temporary = parent / (".quillbay-" + makeUuid());
    auto cannotWrite = [&] {
        ::unlink(temporary.c_str());
        throw Failure("Não foi possível escrever em " + parent.string());
    };
    {
        Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (file.fd < 0) throw Failure("Não foi possível escrever em " + parent.string());
        if (::fchmod(file.fd, 0600) != 0) cannotWrite();
        if (!writeAll(file.fd, bytes)) cannotWrite();
        // The data must be on disk before the rename makes it the item.
        if (::fsync(file.fd) != 0) cannotWrite();
        int fd = file.fd;
        file.fd = -1;
        if (::close(fd) != 0) cannotWrite();
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw Failure("Falha ao salvar " + target.string());
    }
    Descriptor folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) ::fsync(folder.fd);
}

std::string digest(std::string_view bytes) {
    Sha256 sha;
    sha.update(bytes);
    return sha.hex();
}

std::string fileDigest(const fs::path& path) {
    Sha256 sha;
    feedFile(path, sha);
    return sha.hex();
}

std::string treeDigest(const fs::path& folder) {
    Sha256 tree;
    walkTree(folder, "", tree);
    return tree.hex();
}

bool isTemporaryName(std::string_view name) {
    constexpr std::string_view prefix = ".quillbay-";
    return name.starts_with(prefix) && isUuid(name.substr(prefix.size()));
}

void removeLeftovers(const fs::path& folder, const std::function<bool(std::string_view)>& leftover) {
    std::vector<std::string> names;
    try {
        if (fileType(folder) != FileType::folder) return;
        names = listFolder(folder);
    } catch (const std::exception&) {
        return;
    }
    for (const std::string& name : names) {
        if (!leftover(name)) continue;
        std::error_code ignored;
        fs::remove_all(folder / name, ignored);
    }
}

void moveItem(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        throw std::system_error(error, std::generic_category(), from.string() + " -> " + to.string());
    }
}

bool executableFile(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace quillbay
