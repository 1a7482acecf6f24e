// Listing, loading, saving and trashing items.
#include "core/store/ItemStore.h"
#include "core/store/FileTime.h"

#include "core/store/MemoryLinks.h"
#include "core/store/ServerConfig.h"
#include "core/store/SkillDocument.h"
#include "core/support/Descriptor.h"
#include "core/support/Failure.h"
#include "core/support/Parallel.h"
#include "core/support/Text.h"
#include "core/support/Uuid.h"

#include <algorithm>
#include <system_error>

namespace quillbay {

// Times become integer nanoseconds, so two stamps can be compared for plain equality, as ItemCache
// does. The link count is part of the stamp, so a second hard link to a file makes its stamp
// differ even if its bytes stay the same.
FileStamp stampOf(const FileStatus& status) {
    return {status.device, status.inode, status.size, fileNanoseconds(status.modified), fileNanoseconds(status.changed),
            status.links};
}

namespace {

// The two limits quoted here are the ones `save` checks, so the text and that check must change
// together.
const std::string memoryMessage =
    "Informe o título em uma linha (até 160 caracteres) e o texto da memória (até 200 mil).";

struct ItemFile {
    std::string bytes;
    WallClock::time_point modified;
    FileStamp stamp;
};

// One open, one fstat: listing reads thousands of these, so the type check, the
// content and the date come from the same descriptor. None when nothing is there.
// With `folder`, the file is read in that open folder; `path` names it, for messages.
std::optional<ItemFile> readItemFile(const Disk& disk, const fs::path& path, const OpenFolder* folder = nullptr) {
    ItemFile item;
    FileStatus status;
    if (!readRegular(disk, path, item.bytes, status, folder)) return std::nullopt;
    item.modified = fileTime(status.modified);
    item.stamp = stampOf(status);
    return item;
}

struct MemoryText {
    std::string title;
    std::string body;
};

// Reads back the layout `save` writes. For "# Plano\n\nTexto\n" the line break is at offset 7, so
// the title is the 5 bytes from offset 2, "Plano", and the trimmed rest, "Texto", is the body.
MemoryText splitMemory(const std::string& text, std::string_view name) {
    if (text.starts_with("# ")) {
        // The text begins with "# ", so a line break cannot come before offset 2 and the
        // subtraction below cannot wrap. A heading with no line break after it falls through to
        // the last return.
        if (auto lineBreak = text::firstLineBreak(text))
            return {text::trimmed(std::string_view(text).substr(2, lineBreak->offset - 2)),
                    text::trimmed(std::string_view(text).substr(lineBreak->offset + lineBreak->length))};
    }
    // Without a heading line the file name serves as title and the whole text stays in the body.
    return {std::string(name), text::trimmed(text)};
}

std::string serverSummary(const nlohmann::json& config) {
    // A "url" key decides the summary even when its value is not a string: the result is then
    // empty and "command" is not tried.
    if (auto url = config.find("url"); url != config.end()) return url->is_string() ? url->get<std::string>() : "";
    if (auto command = config.find("command"); command != config.end() && command->is_string())
        return command->get<std::string>();
    return "";
}

// A listing fails as a whole on one bad file, so its refusal names that file, as the others do.
nlohmann::json serverDefinition(const std::string& bytes, const fs::path& path) {
    try {
        // Only syntax errors are reworded with the path; other exceptions leave as they were
        // thrown.
        return serverConfig(bytes);
    } catch (const JsonSyntaxError& error) {
        throw Failure("JSON inválido na linha " + std::to_string(error.line) + ", coluna " +
                      std::to_string(error.column) + " em " + path.string());
    }
}

}  // namespace

// The lock is needed by this entry point, not by `read`, which takes none. That lets ItemCache
// call `read` ahead of the lock and settle the result under it.
std::optional<Item> ItemStore::load(const Locked& held, Kind kind, std::string_view name, FileStamp* stamp) {
    return read(held.library(), kind, name, stamp);
}

// None means nothing is there; something there that cannot be accepted throws. `stamp` is written
// only once the content has been accepted, so on none or on a failure the caller's value is
// untouched.
std::optional<Item> ItemStore::read(const LibraryHome& library, Kind kind, std::string_view name, FileStamp* stamp,
                                    const OpenFolder* folder) {
    const Disk& disk = *library.host().disk;
    fs::path place = library.location(kind, name);
    fs::path path = place;
    if (kind == Kind::skills) {
        // A missing skill folder is an absent item, while a folder that lacks SKILL.md is a
        // failure further down.
        std::optional<FileType> type = fileType(place, disk);
        if (!type) return std::nullopt;
        if (*type != FileType::folder) throw Failure("Pasta de skill inválida.");
        path = place / "SKILL.md";
    }
    // `folder` is the open folder of the kind itself. SKILL.md lies one level deeper, so skills
    // are read by path.
    std::optional<ItemFile> file = readItemFile(disk, path, kind != Kind::skills ? folder : nullptr);
    if (!file && kind != Kind::skills) return std::nullopt;
    // A missing file gets this far only for a skill, and the first test keeps `file` from being
    // dereferenced then.
    if (!file || !text::isValidUtf8(file->bytes)) throw Failure("Arquivo ausente ou fora de UTF-8 em " + path.string());
    const std::string* bytes = &file->bytes;

    // The title starts as the name, and only memories replace it.
    Item item{kind, std::string(name), std::string(name), {}, {}, {}, {}, {}};
    switch (kind) {
    case Kind::memories: {
        MemoryText memory = splitMemory(*bytes, name);
        item.title = std::move(memory.title);
        item.body = std::move(memory.body);
        item.summary = text::prefixCharacters(item.body, 230);
        break;
    }
    case Kind::skills: {
        SkillDocument document(*bytes);
        if (document.name() != name)
            throw Failure("O campo name de SKILL.md deve ser igual a " + std::string(name) + ".");
        item.body = *bytes;
        item.summary = document.description();
        break;
    }
    case Kind::mcps:
        // The definition is parsed for the summary and to refuse a bad file, but the body keeps
        // the bytes exactly as stored.
        item.summary = serverSummary(serverDefinition(*bytes, path));
        item.body = *bytes;
        break;
    }
    item.modified = file->modified;
    if (stamp) *stamp = file->stamp;
    // A skill's version covers its whole folder, so a change to a file beside SKILL.md also makes
    // `save` and `remove` refuse an older version.
    item.version = kind == Kind::skills ? treeDigest(place, disk) : digest(*bytes);
    if (kind == Kind::memories) item.links = memoryLinks(item.body);
    return item;
}

bool ItemStore::ignored(std::string_view file) { return file == ".DS_Store" || isTemporaryName(file); }

std::vector<Item> ItemStore::catalog(const Locked& held, std::span<const Kind> kinds) {
    return catalog(held, kinds, [&](Kind kind, const std::string& name) { return load(held, kind, name); });
}

// `loadItem` is called from several threads at once, so a loader must bear concurrent calls.
std::vector<Item> ItemStore::catalog(const Locked& held, std::span<const Kind> kinds, const Loader& loadItem) {
    const fs::path root = held.library().root();
    const Disk& disk = *held.library().host().disk;
    struct Entry {
        Kind kind;
        std::string name;
        std::optional<Item> item;
        std::exception_ptr failure;
    };
    std::vector<Entry> entries;
    for (Kind kind : kinds) {
        std::vector<std::string> files;
        try {
            files = listFolder(root / std::string(id(kind)), disk);
        } catch (...) {
            // Reported after the items of the kinds before it, as a walk in order would.
            entries.push_back(Entry{kind, {}, std::nullopt, std::current_exception()});
            // Later kinds need no listing: this failure comes before anything they could add, and
            // one failure ends the whole listing.
            break;
        }
        // In byte order, so items of one time and the first failure do not depend on the file system's order.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            if (ignored(file)) continue;
            Entry entry{kind, file, std::nullopt, nullptr};
            if (kind != Kind::skills) {
                std::string_view tail = suffix(kind);
                // The suffix was just matched, so the size cannot wrap: an 8-byte file name with a
                // 3-byte suffix keeps its first 5 bytes.
                if (file.ends_with(tail)) entry.name.resize(file.size() - tail.size());
                else entry.failure = std::make_exception_ptr(Failure("Arquivo inesperado: " + file));
            }
            entries.push_back(std::move(entry));
        }
    }

    // Items are independent files: load them on a few threads, then report as a
    // sequential walk would (the first failure in listing order wins).
    auto loadRange = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            Entry& entry = entries[i];
            if (entry.failure) continue;
            try {
                // Each index belongs to one range and the vector no longer grows, so the threads
                // write to separate entries without a mutex.
                entry.item = loadItem(entry.kind, entry.name);
            } catch (...) {
                entry.failure = std::current_exception();
            }
        }
    };
    parallelRanges(entries.size(), 32, loadRange);

    std::vector<Item> items;
    items.reserve(entries.size());
    for (Entry& entry : entries) {
        if (entry.failure) std::rethrow_exception(entry.failure);
        // An entry with neither item nor failure was listed but gone when loaded, and is left out.
        if (entry.item) items.push_back(std::move(*entry.item));
    }
    // Stability matters: items with equal times keep the order of `kinds`, then of file names.
    // ItemCache reproduces this order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.modified > b.modified; });
    return items;
}

std::vector<Item> ItemStore::items(std::span<const Kind> kinds) const {
    return library_.locked([&](const Locked& held) { return catalog(held, kinds); });
}

std::optional<Item> ItemStore::memory(std::string_view name) const {
    return library_.locked([&](const Locked& held) { return load(held, Kind::memories, name); });
}

// `version` is the one the caller last saw, or none to create. Check, write and reading back
// happen under one lock, so no other holder of it can slip in between.
Item ItemStore::save(Kind kind, std::string_view name, std::string_view title, std::string_view body,
                     const std::optional<std::string>& version) const {
    return library_.locked([&](const Locked& held) {
        const Disk& disk = *library_.host().disk;
        fs::path place = library_.location(kind, name);
        std::optional<Item> current = load(held, kind, name);
        bool fresh = !current && !version;
        // Refused are a creation where an item already exists, an edit of one that has gone, and
        // an edit whose version differs.
        bool update = current && version && *version == current->version;
        if (!fresh && !update)
            throw Failure("O item já existe ou mudou em outra sessão. Reabra-o antes de editar.",
                          FailureKind::changedElsewhere);

        switch (kind) {
        case Kind::memories: {
            std::string cleanTitle = text::trimmed(title), cleanBody = text::trimmed(body);
            // The line break is sought in the untrimmed title, so "Plano\n" is refused although
            // trimming would have removed it. Lengths are counted after trimming, in UTF-16 units,
            // so a character outside the basic plane counts as two.
            if (cleanTitle.empty() || text::containsLineBreak(title) || text::utf16Length(cleanTitle) > 160 ||
                cleanBody.empty() || text::utf16Length(cleanBody) > 200000)
                throw Failure(memoryMessage, FailureKind::invalidInput);
            writeFile("# " + cleanTitle + "\n\n" + cleanBody + "\n", place, disk);
            break;
        }
        case Kind::skills: {
            // Parsed and compared before writing, so a refused document leaves the stored one as
            // it was.
            SkillDocument document{std::string(body)};
            if (document.name() != name)
                throw Failure("O campo name de SKILL.md deve ser igual a " + std::string(name) + ".");
            writeFile(body, place / "SKILL.md", disk);
            break;
        }
        // The stored text is generated from the parsed definition and may differ from `body`.
        case Kind::mcps: writeFile(serverFileText(serverConfig(body)), place, disk); break;
        }
        // Read back so that the caller gets the version of what was really stored, ready for its
        // next save.
        std::optional<Item> saved = load(held, kind, name);
        if (!saved) throw Failure("Falha ao salvar.");
        return std::move(*saved);
    });
}

// Nothing is erased: the item is moved into the trash, and only if it is still the version the
// caller saw. One already gone is refused like a changed one.
void ItemStore::remove(const Item& item) const {
    library_.locked([&](const Locked& held) {
        const Disk& disk = *library_.host().disk;
        fs::path place = library_.location(item.kind, item.name);
        std::optional<Item> current = load(held, item.kind, item.name);
        if (!current || current->version != item.version)
            throw Failure("O item mudou em outra sessão. Atualize antes de excluir.", FailureKind::changedElsewhere);
        directory(library_.home() / "trash", disk);
        // A new folder for each removal keeps items of the same name apart. For a skill, `place`
        // is its folder, so all its files move together.
        fs::path trash = library_.home() / "trash" / makeUuid();
        directory(trash, disk);
        moveItem(place, trash / place.filename(), disk);
    });
}

}  // namespace quillbay
