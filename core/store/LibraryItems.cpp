// Listing, loading, saving and trashing items.
#include "store/Library.h"

#include "store/MemoryLinks.h"
#include "store/ServerConfig.h"
#include "store/SkillDocument.h"
#include "support/Failure.h"
#include "support/Text.h"
#include "support/Uuid.h"

#include <algorithm>
#include <sys/stat.h>
#include <system_error>

namespace quillbay {

namespace {

const std::string memoryMessage =
    "Informe o título em uma linha (até 160 caracteres) e o texto da memória (até 200 mil).";

// Reads the entry itself rather than a link's target, and cuts the nanoseconds down to the clock's
// own tick.
Clock::time_point modificationDate(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) throw std::system_error(errno, std::generic_category(), file.string());
    auto since = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since));
}

struct MemoryText {
    std::string title;
    std::string body;
};

// Undoes the layout that save writes. In "# Shopping\n\nMilk\n" the break is at offset 10, so the
// 8 characters from offset 2 give the title "Shopping", and the trimmed rest gives "Milk".
MemoryText splitMemory(const std::string& text, std::string_view name) {
    if (text.starts_with("# ")) {
        if (auto lineBreak = text::firstLineBreak(text))
            return {text::trimmed(std::string_view(text).substr(2, lineBreak->offset - 2)),
                    text::trimmed(std::string_view(text).substr(lineBreak->offset + lineBreak->length))};
    }
    // Text without a heading, or a heading with no line break after it, is kept whole as the body
    // and titled by the item's name.
    return {std::string(name), text::trimmed(text)};
}

std::string serverSummary(const nlohmann::json& config) {
    // A url decides the result even when it is no string: the summary is then empty and command is
    // not consulted.
    if (auto url = config.find("url"); url != config.end()) return url->is_string() ? url->get<std::string>() : "";
    if (auto command = config.find("command"); command != config.end() && command->is_string())
        return command->get<std::string>();
    return "";
}

// Leftovers of an interrupted atomic write: ".quillbay-" and a UUID.
bool isTemporaryFile(std::string_view name) {
    // Compiled once; the prefix test below spares ordinary names the regular expression.
    static const text::Regex pattern("^\\.quillbay-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    return name.starts_with(".quillbay-") && pattern.matches(name);
}

} // namespace

fs::path Library::location(Kind kind, std::string_view name) const {
    validateName(name, kind);
    return root() / std::string(id(kind)) / (std::string(name) + std::string(suffix(kind)));
}

fs::path Library::file(const Item& item) const {
    fs::path path = location(item.kind, item.name);
    return item.kind == Kind::skills ? path / "SKILL.md" : path;
}

// Takes no lock, so it can run inside a locked body. An absent item gives none, while one that
// exists but is malformed throws; callers must keep the two apart.
std::optional<Item> Library::load(Kind kind, std::string_view name) const {
    fs::path place = location(kind, name);
    std::optional<FileType> type = fileType(place);
    if (!type) return std::nullopt;
    fs::path path = place;
    if (kind == Kind::skills) {
        if (*type != FileType::folder) throw Failure("Pasta de skill inválida.");
        path = place / "SKILL.md";
    }
    const std::string missing = "Arquivo ausente ou fora de UTF-8 em " + path.string();
    std::optional<FileType> fileKind = fileType(path);
    if (!fileKind) throw Failure(missing);
    if (*fileKind != FileType::regular) throw Failure("Arquivo inválido ou link em " + path.string());
    std::optional<std::string> bytes = readFile(path);
    if (!bytes || !text::isValidUtf8(*bytes)) throw Failure(missing);

    // The title starts as the name; memories replace it below, skills and servers keep it.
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
        // The folder name and the document's own name must agree, since the item is looked up by
        // the folder.
        if (document.name() != name) throw Failure("O campo name de SKILL.md deve ser igual a " + std::string(name) + ".");
        item.body = *bytes;
        item.summary = document.description();
        break;
    }
    case Kind::mcps:
        // Parsing comes first, so an invalid definition throws here; the body keeps the file's
        // text as it was read.
        item.summary = serverSummary(serverConfig(*bytes));
        item.body = *bytes;
        break;
    }
    item.modified = modificationDate(path);
    // A skill's version is computed from its folder rather than from SKILL.md alone; the other
    // kinds use the bytes read above, so their version matches the body returned.
    item.version = kind == Kind::skills ? treeDigest(place) : digest(*bytes);
    // Links are sought in the body after the heading was split off, so the title contributes none.
    if (kind == Kind::memories) item.links = memoryLinks(item.body);
    return item;
}

// One unexpected or malformed entry throws and ends the whole listing. The caller must hold the
// lock, as items does.
std::vector<Item> Library::catalog(std::span<const Kind> kinds) const {
    std::vector<Item> items;
    for (Kind kind : kinds) {
        for (const std::string& entry : listFolder(root() / std::string(id(kind)))) {
            // Skipped before the suffix and name checks, which would otherwise reject these
            // entries and fail the listing.
            if (entry == ".DS_Store" || isTemporaryFile(entry)) continue;
            std::string name = entry;
            if (kind != Kind::skills) {
                std::string_view tail = suffix(kind);
                if (!entry.ends_with(tail)) throw Failure("Arquivo inesperado: " + entry);
                name.resize(entry.size() - tail.size());
            }
            if (auto item = load(kind, name)) items.push_back(std::move(*item));
        }
    }
    // Newest first; items with equal times keep the order of `kinds` and, within a kind, of the
    // folder listing.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.modified > b.modified; });
    return items;
}

std::vector<Item> Library::items(std::span<const Kind> kinds) const {
    return locked([&] { return catalog(kinds); });
}

std::optional<Item> Library::memory(std::string_view name) const {
    return locked([&] { return load(Kind::memories, name); });
}

// `version` states what the caller last saw: none to create an item, or the version it loaded to
// replace it. The comparison and the write happen under one lock, so another holder of the lock
// cannot change the item in between.
Item Library::save(Kind kind, std::string_view name, std::string_view title, std::string_view body,
                   const std::optional<std::string>& version) const {
    return locked([&] {
        fs::path place = location(kind, name);
        std::optional<Item> current = load(kind, name);
        // Three cases are refused: an item exists but no version was given, a version was given
        // but the item is gone, or the two versions differ.
        bool fresh = !current && !version;
        bool update = current && version && *version == current->version;
        if (!fresh && !update) throw Failure("O item já existe ou mudou em outra sessão. Reabra-o antes de editar.");

        switch (kind) {
        case Kind::memories: {
            std::string cleanTitle = text::trimmed(title), cleanBody = text::trimmed(body);
            // The line break test looks at the title before trimming, so "Milk\n" is refused
            // although its trimmed form is one line. Lengths count UTF-16 units: an emoji taking
            // two units fills the 160 after 80 of them.
            if (cleanTitle.empty() || text::containsLineBreak(title) || text::utf16Length(cleanTitle) > 160 ||
                cleanBody.empty() || text::utf16Length(cleanBody) > 200000)
                throw Failure(memoryMessage);
            writeFile("# " + cleanTitle + "\n\n" + cleanBody + "\n", place);
            break;
        }
        case Kind::skills: {
            // Parsed just to check it before anything is written; the text stored is the caller's
            // own, unchanged.
            SkillDocument document{std::string(body)};
            if (document.name() != name)
                throw Failure("O campo name de SKILL.md deve ser igual a " + std::string(name) + ".");
            writeFile(body, place / "SKILL.md");
            break;
        }
        case Kind::mcps:
            // The definition is parsed and written out again, so the stored text may differ from
            // `body`.
            writeFile(serverFileText(serverConfig(body)), place);
            break;
        }
        // Read back from disk so that the returned item carries the new version, which the next
        // save or remove must present.
        std::optional<Item> saved = load(kind, name);
        if (!saved) throw Failure("Falha ao salvar.");
        return std::move(*saved);
    });
}

// Only the kind, name and version of `item` count. A stale version is refused, so an edit the
// caller has not seen is not trashed.
void Library::remove(const Item& item) const {
    locked([&] {
        fs::path place = location(item.kind, item.name);
        std::optional<Item> current = load(item.kind, item.name);
        if (!current || current->version != item.version)
            throw Failure("O item mudou em outra sessão. Atualize antes de excluir.");
        directory(home() / "trash");
        // A fresh folder for each removal lets items of the same name lie in the trash side by
        // side.
        fs::path trash = home() / "trash" / makeUuid();
        directory(trash);
        // The move comes last, so a failure while making the folders leaves the item in place. A
        // skill moves as its whole folder, a memory or server as its one file.
        moveItem(place, trash / place.filename());
    });
}

} // namespace quillbay
