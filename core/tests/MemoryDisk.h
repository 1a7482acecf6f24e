#pragma once

// A disk held in memory, for the store's fault tests: any call can be told to fail with an error number, so
// a full disk, a read error or a folder of another user is one line of a test, without root and on any file
// system. Paths are absolute and compared as written (after lexical normalisation, so ".." never crosses a link);
// "/" is always there, and only resolvedStatus follows a link, at the end of its path only. An open folder
// follows its folder wherever it is renamed to, and each of its calls fails as the same call by path would (the
// entry's path, or the folder's); it has no descriptor, so no kernel watch.
#include "core/support/Disk.h"
#include "core/support/Host.h"

#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace quillbay::testing {

class MemoryDisk final : public Disk {
public:
    enum class Call {
        status,
        resolvedStatus,
        read,
        stream,
        list,
        makeFolder,
        writeNew,
        copyFile,
        changeMode,
        replace,
        move,
        remove,
        removeTree,
        syncFolder,
        openFolder
    };

    MemoryDisk() { nodes_["/"] = folderNode(); }

    // From now on, `call` fails with `error` (at `path` only, when given), after `skip` calls that would
    // match pass. A writeNew failing with ENOSPC, EDQUOT, EFBIG or EIO leaves its file behind, as a file made
    // but not filled; any other error makes nothing. A copyFile fails as writeNew does, at its target (its
    // `path` is the original's).
    void fail(Call call, int error, std::optional<Path> path = std::nullopt, int skip = 0) {
        std::lock_guard guard(mutex_);
        faults_.push_back({call, error, path ? std::optional(key(*path)) : std::nullopt, skip});
    }
    void heal() {
        std::lock_guard guard(mutex_);
        faults_.clear();
    }

    // Setting the scene, never failing: a file (its folders made), a folder, a link; owner and mode of any.
    void file(const Path& path, std::string bytes, unsigned mode = 0600) {
        std::lock_guard guard(mutex_);
        makeParents(key(path));
        Node node = fileNode(std::move(bytes));
        node.status.mode = mode;
        nodes_[key(path)] = std::move(node);
    }
    void folder(const Path& path) {
        std::lock_guard guard(mutex_);
        makeParents(key(path));
        if (!nodes_.count(key(path))) nodes_[key(path)] = folderNode();
    }
    // A link leading to `target` (none: nowhere).
    void link(const Path& path, std::optional<Path> target = std::nullopt) {
        std::lock_guard guard(mutex_);
        makeParents(key(path));
        Node node;
        node.status.type = FileType::link;
        node.status.mode = 0777;
        if (target) node.bytes = key(*target);
        nodes_[key(path)] = stamped(std::move(node));
    }
    void own(const Path& path, std::uint32_t owner, std::optional<unsigned> mode = std::nullopt) {
        std::lock_guard guard(mutex_);
        Node& node = nodes_.at(key(path));
        node.status.owner = owner;
        if (mode) node.status.mode = *mode;
    }

    // What is there: the bytes of a file, none for anything else or nothing.
    std::optional<std::string> bytes(const Path& path) const {
        std::lock_guard guard(mutex_);
        auto found = nodes_.find(key(path));
        if (found == nodes_.end() || found->second.status.type != FileType::regular) return std::nullopt;
        return found->second.bytes;
    }
    bool exists(const Path& path) const {
        std::lock_guard guard(mutex_);
        return nodes_.count(key(path)) != 0;
    }
    std::vector<std::string> names(const Path& folder) const {
        std::lock_guard guard(mutex_);
        return namesIn(key(folder));
    }
    // How many calls of that kind were made.
    int calls(Call call) const {
        std::lock_guard guard(mutex_);
        auto found = counts_.find(call);
        return found == counts_.end() ? 0 : found->second;
    }

    int status(const Path& path, FileStatus& status) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::status, path)) return error;
        auto found = nodes_.find(key(path));
        if (found == nodes_.end()) return parentError(key(path));
        status = found->second.status;
        return 0;
    }

    int resolvedStatus(const Path& path, FileStatus& status) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::resolvedStatus, path)) return error;
        int error = 0;
        const Node* node = follow(path, error);
        if (node) status = node->status;
        return error;
    }

    int read(const Path& path, std::string& bytes, FileStatus& status) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::read, path)) return error;
        const Node* node = regular(path);
        if (!node) return readError(path);
        bytes += node->bytes;
        status = node->status;
        return 0;
    }

    int stream(const Path& path, const std::function<void(std::string_view)>& take) const override {
        std::string bytes;
        {
            std::lock_guard guard(mutex_);
            if (int error = fault(Call::stream, path)) return error;
            const Node* node = regular(path);
            if (!node) return readError(path);
            bytes = node->bytes;
        }
        take(bytes);
        return 0;
    }

    int list(const Path& folder, std::vector<std::string>& names) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::list, folder)) return error;
        auto found = nodes_.find(key(folder));
        if (found == nodes_.end()) return ENOENT;
        if (found->second.status.type != FileType::folder) return ENOTDIR;
        names = namesIn(key(folder));
        return 0;
    }

    int makeFolder(const Path& path) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::makeFolder, path)) return error;
        if (nodes_.count(key(path))) return EEXIST;
        if (int error = parentError(key(path)); error != ENOENT) return error;
        nodes_[key(path)] = folderNode();
        return 0;
    }

    WriteOutcome writeNew(const Path& path, std::string_view bytes) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::writeNew, path)) {
            bool made = error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
            if (made && !nodes_.count(key(path))) nodes_[key(path)] = fileNode("");
            return {error, made};
        }
        if (nodes_.count(key(path))) return {EEXIST, false};
        if (int error = parentError(key(path)); error != ENOENT) return {error, false};
        nodes_[key(path)] = fileNode(std::string(bytes));
        return {};
    }

    CopyOutcome copyFile(const Path& from, const Path& to,
                         const std::function<unsigned(unsigned)>& modeOf) const override {
        std::lock_guard guard(mutex_);
        const int error = fault(Call::copyFile, from);
        const Node* node = regular(from);
        if (!error && !node) return {readError(from), false};
        if (error) {
            bool made = error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
            if (made && !nodes_.count(key(to))) nodes_[key(to)] = fileNode("");
            return {error, true};
        }
        if (nodes_.count(key(to))) return {EEXIST, true};
        if (int missing = parentError(key(to)); missing != ENOENT) return {missing, true};
        Node copy = fileNode(node->bytes);
        copy.status.mode = modeOf(node->status.mode) & 07777;
        nodes_[key(to)] = std::move(copy);
        return {};
    }

    int changeMode(const Path& path, unsigned mode) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::changeMode, path)) return error;
        auto found = nodes_.find(key(path));
        if (found == nodes_.end()) return parentError(key(path));
        found->second.status.mode = mode & 07777;
        return 0;
    }

    int replace(const Path& from, const Path& to) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::replace, from)) return error;
        if (int error = renameError(from, to)) return error;
        auto target = nodes_.find(key(to));
        if (target != nodes_.end()) {
            bool fromFolder = nodes_.at(key(from)).status.type == FileType::folder;
            bool toFolder = target->second.status.type == FileType::folder;
            if (toFolder && !fromFolder) return EISDIR;
            if (toFolder && !namesIn(key(to)).empty()) return ENOTEMPTY;
            if (!toFolder && fromFolder) return ENOTDIR;
            nodes_.erase(target);
        }
        rename(key(from), key(to));
        return 0;
    }

    int move(const Path& from, const Path& to) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::move, from)) return error;
        if (int error = renameError(from, to)) return error;
        if (nodes_.count(key(to))) return EEXIST;
        rename(key(from), key(to));
        return 0;
    }

    int remove(const Path& path) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::remove, path)) return error;
        auto found = nodes_.find(key(path));
        if (found == nodes_.end()) return ENOENT;
        if (found->second.status.type == FileType::folder) return EISDIR;
        nodes_.erase(found);
        return 0;
    }

    int removeTree(const Path& path) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::removeTree, path)) return error;
        const std::string root = key(path);
        for (auto it = nodes_.begin(); it != nodes_.end();) {
            if (it->first == root || it->first.starts_with(root + "/")) it = nodes_.erase(it);
            else ++it;
        }
        return 0;
    }

    int syncFolder(const Path& folder) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::syncFolder, folder)) return error;
        auto found = nodes_.find(key(folder));
        if (found == nodes_.end()) return ENOENT;
        return found->second.status.type == FileType::folder ? 0 : ENOTDIR;
    }

    int openFolder(const Path& path, std::unique_ptr<const OpenFolder>& folder) const override {
        std::lock_guard guard(mutex_);
        if (int error = fault(Call::openFolder, path)) return error;
        int error = 0;
        const Node* node = follow(path, error);
        if (!node) return error;
        if (node->status.type != FileType::folder) return ENOTDIR;
        folder = std::make_unique<Folder>(*this, node->status.inode);
        return 0;
    }

    // A host like the default one, reaching this disk.
    static Host hostOn(const std::shared_ptr<MemoryDisk>& disk) {
        Host host;
        host.disk = disk;
        return host;
    }

private:
    // An open folder, known by its inode: wherever it is renamed to, its calls reach it there.
    class Folder final : public OpenFolder {
    public:
        Folder(const MemoryDisk& disk, std::uint64_t inode) : disk_(disk), inode_(inode) {}

        int status(FileStatus& status) const override {
            std::optional<Path> path = where();
            return path ? disk_.status(*path, status) : ENOENT;
        }
        int status(const std::string& name, FileStatus& status) const override {
            std::optional<Path> path = where();
            return path ? disk_.status(*path / name, status) : ENOENT;
        }
        int list(std::vector<std::string>& names) const override {
            std::optional<Path> path = where();
            return path ? disk_.list(*path, names) : ENOENT;
        }
        int read(const std::string& name, std::string& bytes, FileStatus& status) const override {
            std::optional<Path> path = where();
            return path ? disk_.read(*path / name, bytes, status) : ENOENT;
        }
        int descriptor() const override { return -1; }

    private:
        // Where the folder is now; none once it is removed.
        std::optional<Path> where() const {
            std::lock_guard guard(disk_.mutex_);
            for (const auto& [path, node] : disk_.nodes_)
                if (node.status.type == FileType::folder && node.status.inode == inode_) return Path(path);
            return std::nullopt;
        }

        const MemoryDisk& disk_;
        std::uint64_t inode_;
    };

    struct Node {
        FileStatus status;
        std::string bytes;
    };
    struct Fault {
        Call call;
        int error;
        std::optional<std::string> path;
        int skip;
    };

    static std::string key(const Path& path) {
        std::string text = path.lexically_normal().string();
        while (text.size() > 1 && text.ends_with('/')) text.pop_back();
        return text;
    }
    static std::string parentOf(const std::string& path) {
        std::size_t slash = path.rfind('/');
        return slash == 0 ? "/" : path.substr(0, slash);
    }

    // Each change gets its own inode and a later time, so stamps and listing order behave as on a disk.
    Node stamped(Node node) const {
        ++tick_;
        node.status.inode = tick_;
        node.status.links = 1;
        node.status.owner = static_cast<std::uint32_t>(::geteuid());
        node.status.modified = node.status.changed = {static_cast<time_t>(1'700'000'000 + tick_), 0};
        return node;
    }
    Node folderNode() const {
        Node node;
        node.status.type = FileType::folder;
        node.status.mode = 0700;
        return stamped(std::move(node));
    }
    Node fileNode(std::string bytes) const {
        Node node;
        node.status.type = FileType::regular;
        node.status.mode = 0600;
        node.status.size = static_cast<std::int64_t>(bytes.size());
        node.bytes = std::move(bytes);
        return stamped(std::move(node));
    }

    int fault(Call call, const Path& path) const {
        ++counts_[call];
        for (Fault& fault : faults_) {
            if (fault.call != call || (fault.path && *fault.path != key(path))) continue;
            if (fault.skip > 0) {
                --fault.skip;
                continue;
            }
            return fault.error;
        }
        return 0;
    }

    // Why nothing can be made or found at `path`: ENOENT when its folder is there, else what its folder lacks.
    int parentError(const std::string& path) const {
        if (path == "/") return ENOENT;
        auto parent = nodes_.find(parentOf(path));
        if (parent == nodes_.end()) return ENOENT;
        return parent->second.status.type == FileType::folder ? ENOENT : ENOTDIR;
    }
    // What `path` leads to through final links; none, with the error, when nothing is there.
    const Node* follow(const Path& path, int& error) const {
        std::string at = key(path);
        for (int hops = 0; hops <= 40; ++hops) {
            auto found = nodes_.find(at);
            if (found == nodes_.end()) {
                error = parentError(at);
                return nullptr;
            }
            if (found->second.status.type != FileType::link) return &found->second;
            if (found->second.bytes.empty()) {
                error = ENOENT;
                return nullptr;
            }
            at = found->second.bytes;
        }
        error = ELOOP;
        return nullptr;
    }
    const Node* regular(const Path& path) const {
        auto found = nodes_.find(key(path));
        return found != nodes_.end() && found->second.status.type == FileType::regular ? &found->second : nullptr;
    }
    int readError(const Path& path) const { return nodes_.count(key(path)) ? Disk::notRegular : ENOENT; }
    int renameError(const Path& from, const Path& to) const {
        if (!nodes_.count(key(from))) return ENOENT;
        auto parent = nodes_.find(parentOf(key(to)));
        if (parent == nodes_.end()) return ENOENT;
        return parent->second.status.type == FileType::folder ? 0 : ENOTDIR;
    }

    std::vector<std::string> namesIn(const std::string& folder) const {
        std::vector<std::string> names;
        const std::string prefix = folder == "/" ? "/" : folder + "/";
        for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix); ++it) {
            std::string_view rest = std::string_view(it->first).substr(prefix.size());
            if (!rest.empty() && rest.find('/') == std::string_view::npos) names.emplace_back(rest);
        }
        return names;
    }
    void makeParents(const std::string& path) {
        if (path == "/") return;
        std::string parent = parentOf(path);
        if (nodes_.count(parent)) return;
        makeParents(parent);
        nodes_[parent] = folderNode();
    }
    void rename(const std::string& from, const std::string& to) const {
        std::map<std::string, Node> moved;
        for (auto it = nodes_.begin(); it != nodes_.end();) {
            if (it->first == from || it->first.starts_with(from + "/")) {
                moved[to + it->first.substr(from.size())] = std::move(it->second);
                it = nodes_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [path, node] : moved) {
            ++tick_;
            node.status.changed = {static_cast<time_t>(1'700'000'000 + tick_), 0};
            nodes_[path] = std::move(node);
        }
    }

    mutable std::mutex mutex_;
    mutable std::map<std::string, Node> nodes_;
    mutable std::map<Call, int> counts_;
    mutable std::vector<Fault> faults_;
    mutable std::uint64_t tick_ = 0;
};

// The error number of the std::system_error `action` throws, or 0 when it throws none.
inline int errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    return 0;
}

}  // namespace quillbay::testing
