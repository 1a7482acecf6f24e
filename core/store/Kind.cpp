/*
 * Maps each kind of item to its folder name, display title and file suffix, and decides which
 * names an item may carry. The three accessors read one static table, and the reverse lookup
 * compares raw text with the same ids, so both directions agree. Name checking combines a shared
 * pattern with reserved words per kind.
 */
#include "core/store/Kind.h"

#include "core/support/Failure.h"

namespace quillbay {

namespace {

struct KindNames {
    std::string_view id, title, suffix;
};

const KindNames& names(Kind kind) {
    static const KindNames memories{"memories", "Memórias", ".md"}, skills{"skills", "Skills", ""},
        mcps{"mcps", "Servidores MCP", ".json"}, none{};
    switch (kind) {
    case Kind::memories: return memories;
    case Kind::skills: return skills;
    case Kind::mcps: return mcps;
    }
    // Reached only by a value outside the enumeration, which gets three empty texts.
    return none;
}

}  // namespace

std::string_view id(Kind kind) { return names(kind).id; }

std::string_view title(Kind kind) { return names(kind).title; }

std::string_view suffix(Kind kind) { return names(kind).suffix; }

std::optional<Kind> kindFromRawValue(std::string_view raw) {
    for (Kind kind : allKinds)
        if (id(kind) == raw) return kind;
    return std::nullopt;
}

namespace {

// Whether `name` matches ^[a-z0-9]+([-_][a-z0-9]+)*$ as a whole: checked by hand, since
// every listed item and every link is checked.
bool plainName(std::string_view name) {
    auto alphanumeric = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (name.empty() || !alphanumeric(name.front()) || !alphanumeric(name.back())) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (alphanumeric(c)) continue;
        // Reading one past `i` stays in range, since the last character was already found
        // alphanumeric. "a-b" passes, while "a-_b" fails at the hyphen.
        if ((c != '-' && c != '_') || !alphanumeric(name[i + 1])) return false;
    }
    return true;
}

}  // namespace

void validateName(std::string_view name, Kind kind) {
    bool valid = name.size() <= 64 && plainName(name) && name != "constructor";
    if (kind == Kind::mcps && name == "quillbay") valid = false;
    // Skills are stricter: "my_tool" can name a memory but not a skill.
    if (kind == Kind::skills &&
        (name.find('_') != std::string_view::npos || name == "synced" || name == "anthropic-skills"))
        valid = false;
    if (!valid)
        throw Failure("Use até 64 letras minúsculas, números e hífens. Verifique nomes reservados.",
                      FailureKind::invalidInput);
}

}  // namespace quillbay
