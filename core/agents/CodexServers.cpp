#include "core/agents/CodexServers.h"

#include "core/support/Failure.h"
#include "core/support/Text.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace quillbay {

namespace {

using nlohmann::json;

const char* const conflict = "Conflito no config.toml. Verifique nomes duplicados no Codex.";

// Compact JSON is a valid TOML value for texts, numbers, Booleans and lists of them, except
// that TOML forbids a raw DEL in a basic string. The strict writer refuses text that is not UTF-8.
std::string literal(const json& value) {
    std::string out;
    for (char c : value.dump()) {
        if (c == '\x7f') out += "\\u007f";
        else out += c;
    }
    return out;
}

bool isBareKey(const std::string& key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Library names are always bare keys; any other key is quoted rather than written as a
// dotted or broken key that would name a different table.
std::string key(const std::string& name) { return isBareKey(name) ? name : literal(name); }

std::string table(const std::string& name, const ServerEntry& entry) {
    std::string out = "[mcp_servers." + key(name) + "]";
    for (const auto& [field, value] : entry.get_ref<const json::object_t&>())
        out += "\n" + key(field) + " = " + literal(value);
    return out;
}

json converted(const ::toml::node& node) {
    if (const auto* nested = node.as_table()) {
        json object = json::object();
        for (const auto& [name, value] : *nested) object[std::string(name.str())] = converted(value);
        return object;
    }
    if (const auto* list = node.as_array()) {
        json array = json::array();
        for (const auto& value : *list) array.push_back(converted(value));
        return array;
    }
    if (const auto* text = node.as_string()) return text->get();
    if (const auto* integer = node.as_integer()) return integer->get();
    if (const auto* number = node.as_floating_point()) return number->get();
    if (const auto* boolean = node.as_boolean()) return boolean->get();
    throw Failure(conflict);  // dates and times have no map value
}

bool isKeyStart(char c) { return isBareKey(std::string(1, c)) || c == '"' || c == '\''; }

// An edit of the text handed to the reader: `length` bytes at `at` become `replacement`.
struct Edit {
    std::size_t at;
    std::size_t length;
    std::string replacement;
};

// The TOML escape of the UTF-8 character at `i` and its length; none when it is not UTF-8.
std::optional<std::pair<std::string, std::size_t>> escaped(std::string_view text, std::size_t i) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || text.size() - i < length || !text::isValidUtf8(text.substr(i, length))) return std::nullopt;
    char32_t c = text::codePoints(text.substr(i, length)).front();
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
    return std::pair{std::string(buffer), length};
}

// The end of the string that opens at `i` (after its closing quote), or text.size(); none for a
// string the reader cannot take. In a multi-line basic string the reader looks at the character
// after a backslash, and after the white space a line-ending backslash trims, as if it could only
// be ASCII: such a character is handed to it as its escape, which means the same.
std::optional<std::size_t> stringEnd(std::string_view text, std::size_t i, std::vector<Edit>& edits) {
    char quote = text[i];
    bool basic = quote == '"';
    std::string_view triple = basic ? "\"\"\"" : "'''";
    if (text.substr(i, 3) == triple) {
        // A closing run may hold up to two quotes of the content before the three.
        for (std::size_t j = i + 3; j < text.size(); ++j) {
            if (basic && text[j] == '\\') {
                std::size_t k = j + 1;
                while (k < text.size() && std::string_view(" \t\r\n").find(text[k]) != std::string_view::npos) ++k;
                if (k < text.size() && static_cast<unsigned char>(text[k]) >= 0x80) {
                    bool lineEnding = text.substr(j + 1, k - j - 1).find('\n') != std::string_view::npos;
                    auto escape = escaped(text, k);
                    if (!lineEnding || !escape) return std::nullopt;
                    edits.push_back({k, escape->second, escape->first});
                    k += escape->second;
                }
                // An escape's character is skipped; after trimmed white space the text goes on.
                j = k == j + 1 ? j + 1 : k - 1;
            } else if (text.substr(j, 3) == triple) {
                std::size_t end = j + 3;
                for (int extra = 0; extra < 2 && end < text.size() && text[end] == quote; ++extra) ++end;
                return end;
            }
        }
        return text.size();
    }
    for (std::size_t j = i + 1; j < text.size() && text[j] != '\n'; ++j) {
        if (basic && text[j] == '\\') ++j;
        else if (text[j] == quote) return j + 1;
    }
    return text.size();
}

// After a bare value that looks enough like a date and one space, the reader reads on as a
// time, assuming two digits and ':' when a digit comes first. In valid TOML only a date and
// its time are written so; anything else there is refused.
bool timeCanFollow(std::string_view text, std::size_t wordStart, std::size_t wordEnd) {
    auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    if (wordEnd + 1 >= text.size() || text[wordEnd] != ' ' || !digit(wordEnd + 1)) return true;
    std::string_view word = text.substr(wordStart, wordEnd - wordStart);
    bool date = word.size() == 10;
    for (std::size_t at = 0; date && at < word.size(); ++at)
        date = at == 4 || at == 7 ? word[at] == '-' : digit(wordStart + at);
    return date && digit(wordEnd + 2) && wordEnd + 3 < text.size() && text[wordEnd + 3] == ':';
}

// The text to hand the TOML reader, or none. The reader assumes away some texts whatever its
// build: a non-ASCII character outside strings and comments, a table header that does not open
// with a key ("[#"), a '}' inside a list ("a = [}]"). Depending on how the library was compiled
// these reach an unreachable branch or a failed assertion, so such text is refused before it is
// read. Only text that is not TOML is refused; what is left for the reader to judge may still be
// invalid. Strings and comments are found where the reader finds them: a value that is no
// string, list or table is one word up to white space, ']', '}', ',' or '#', quotes and brackets
// included, and a quote glued to a bare word is refused.
std::optional<std::string> readable(std::string_view text) {
    std::vector<char> open;  // '[' lists and '{' inline tables, innermost last
    bool lineStart = true;   // no statement yet on this line, outside any value
    bool inHeader = false;
    bool valueNext = false;  // after '=', or where a list takes its next element
    std::vector<Edit> edits;
    const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (std::size_t i = start; i < text.size();) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            if (i > start && std::string_view(" \t\r\n=[{,.").find(text[i - 1]) == std::string_view::npos)
                return std::nullopt;
            // Multi-line strings are values only; the reader reads a key's otherwise.
            if (!valueNext && (text.substr(i, 3) == "\"\"\"" || text.substr(i, 3) == "'''")) return std::nullopt;
            std::optional<std::size_t> end = stringEnd(text, i, edits);
            if (!end) return std::nullopt;
            i = *end;
            lineStart = valueNext = false;
            continue;
        }
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        if (valueNext && !isSpace(c) && c != '[' && c != '{' && c != ']' && c != '}' && c != ',') {
            auto ends = [](char w) { return std::string_view(" \t\r\n]},#").find(w) != std::string_view::npos; };
            std::size_t wordStart = i;
            for (; i < text.size() && !ends(text[i]); ++i)
                if (static_cast<unsigned char>(text[i]) >= 0x80) return std::nullopt;
            if (!timeCanFollow(text, wordStart, i)) return std::nullopt;
            lineStart = valueNext = false;
            continue;
        }
        if (c == '\n') {
            lineStart = open.empty() && !inHeader;
        } else if (c == '[' && lineStart) {
            std::size_t k = i + 1;
            if (k < text.size() && text[k] == '[') ++k;
            while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
            if (k == text.size() || !(isKeyStart(text[k]) || text[k] == ']')) return std::nullopt;
            inHeader = true;
            lineStart = false;
            i = k;
            continue;
        } else if (c == ']' && inHeader) {
            inHeader = false;
            if (i + 1 < text.size() && text[i + 1] == ']') ++i;
        } else if (c == '[' || c == '{') {
            if (inHeader) return std::nullopt;
            open.push_back(c);
            valueNext = c == '[';
            lineStart = false;
        } else if (c == ']' || c == '}') {
            if (open.empty() || open.back() != (c == ']' ? '[' : '{')) return std::nullopt;
            open.pop_back();
            valueNext = false;
        } else if (c == '=' && !inHeader) {
            valueNext = true;
            lineStart = false;
        } else if (c == ',') {
            valueNext = !open.empty() && open.back() == '[';
        } else if (c != ' ' && c != '\t' && c != '\r') {
            lineStart = false;
        }
        ++i;
    }
    std::string out(text);
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
        out.replace(edit->at, edit->length, edit->replacement);
    return out;
}

}  // namespace

std::string toml(const ServerEntries& servers) {
    std::string out;
    for (const auto& [name, entry] : servers) {
        if (!out.empty()) out += "\n\n";
        out += table(name, entry);
    }
    return out;
}

ServerEntries codexServers(std::string_view text) {
    std::optional<std::string> read = readable(text);
    if (!read) throw Failure(conflict);
    ::toml::table document;
    try {
        document = ::toml::parse(*read);
    } catch (const ::toml::parse_error&) {
        throw Failure(conflict);
    }
    ServerEntries servers;
    const ::toml::node* found = document.get("mcp_servers");
    if (!found) return servers;
    const ::toml::table* tables = found->as_table();
    if (!tables) throw Failure(conflict);
    for (const auto& [name, server] : *tables) {
        if (!server.is_table()) throw Failure(conflict);
        servers.emplace(std::string(name.str()), converted(server));
    }
    return servers;
}

}  // namespace quillbay
