#include "core/support/Json.h"

#include "core/support/Failure.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

namespace quillbay {

JsonSyntaxError::JsonSyntaxError(std::size_t line, std::size_t column)
    : std::runtime_error("JSON inválido na linha " + std::to_string(line) + ", coluna " + std::to_string(column) + "."),
      line(line),
      column(column) {}

namespace {

// 1-based line and column of a byte offset; LF, CR LF and a lone CR each end a line,
// and columns count code points, not bytes.
JsonSyntaxError errorAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        bool lineEnd = text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
        if (lineEnd) {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    return JsonSyntaxError(line, column);
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Offset of the first value character: after white space and a leading byte order mark.
std::size_t valueStart(std::string_view text) {
    std::size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < text.size() && isJsonSpace(text[i])) ++i;
    return i;
}

// Offset of the bracket that opens one level too many, if any. Only called on text that is
// valid up to that bracket, so strings are the only places where brackets do not count.
std::optional<std::size_t> tooDeep(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > jsonMaximumDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

// Builds the value like json::parse but keeps where reading stopped for every error,
// a number too large for a double included (nlohmann reports that one without a position).
struct Reader : nlohmann::detail::json_sax_dom_parser<json> {
    explicit Reader(json& root) : json_sax_dom_parser(root, false) {}

    template <typename Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception&) {
        stoppedAt = position;
        return false;
    }

    // Stops at the first level too many, before a long run of brackets costs time and memory.
    bool start_object(std::size_t elements) { return opened() && json_sax_dom_parser::start_object(elements); }
    bool start_array(std::size_t elements) { return opened() && json_sax_dom_parser::start_array(elements); }
    bool end_object() { return --depth, json_sax_dom_parser::end_object(); }
    bool end_array() { return --depth, json_sax_dom_parser::end_array(); }

    std::size_t stoppedAt = 0;
    bool tooDeep = false;

private:
    bool opened() {
        tooDeep = ++depth > jsonMaximumDepth;
        return !tooDeep;
    }
    std::size_t depth = 0;
};

// The number tokens of valid JSON text, in document order.
std::vector<std::string_view> numberTokens(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t start = i;
            while (i < text.size() && std::string_view("0123456789+-.eE").find(text[i]) != std::string_view::npos) ++i;
            out.push_back(text.substr(start, i - start));
        } else {
            ++i;
        }
    }
    return out;
}

// Reader whose numbers that would not be written back as read become placeholders, and which
// notes a key repeated in one object.
struct KeepingReader : Reader {
    KeepingReader(json& root, KeptJson& kept, std::vector<std::string_view> tokens)
        : Reader(root), kept(kept), tokens(std::move(tokens)) {}

    bool number_integer(json::number_integer_t value) {
        return writtenAsRead(json(value)) ? Reader::number_integer(value) : placeholder();
    }
    bool number_unsigned(json::number_unsigned_t value) {
        return writtenAsRead(json(value)) ? Reader::number_unsigned(value) : placeholder();
    }
    bool number_float(json::number_float_t value, const std::string& text) {
        return writtenAsRead(json(value)) ? Reader::number_float(value, text) : placeholder();
    }

    bool start_object(std::size_t elements) { return keys.emplace_back(), Reader::start_object(elements); }
    bool start_array(std::size_t elements) { return keys.emplace_back(), Reader::start_array(elements); }
    bool end_object() { return keys.pop_back(), Reader::end_object(); }
    bool end_array() { return keys.pop_back(), Reader::end_array(); }
    bool key(std::string& name) {
        if (!keys.back().insert(name).second && !kept.repeatedKey) kept.repeatedKey = name;
        return Reader::key(name);
    }

private:
    bool writtenAsRead(const json& value) {
        current = next < tokens.size() ? tokens[next] : std::string_view();
        ++next;
        return value.dump() == current;
    }
    bool placeholder() {
        std::string text = kept.marker + std::to_string(kept.numbers.size());
        kept.numbers.emplace_back(current);
        return Reader::string(text);
    }

    KeptJson& kept;
    std::vector<std::string_view> tokens;
    std::size_t next = 0;
    std::string_view current;
    std::vector<std::set<std::string>> keys;
};

// Reads `text` into `value` through `reader`, with every error where reading stopped.
template <typename AnyReader>
void readJson(std::string_view text, JsonTop top, json& value, AnyReader& reader) {
    // nlohmann's reader takes a NUL byte for the end of the input and would accept whatever
    // follows it unread. A NUL is never valid JSON (not even inside a string), so read the text
    // before the first one: an error there comes first, and otherwise reading stops at the NUL.
    std::size_t nul = text.find('\0');
    std::string_view read = text.substr(0, nul);
    // The position is the 1-based index of the last character read: where reading stopped.
    if (!json::sax_parse(read.begin(), read.end(), &reader)) {
        // The text read so far was valid, so the first bracket one level too deep is where reading stopped.
        if (reader.tooDeep) throw errorAt(text, tooDeep(read).value_or(0));
        throw errorAt(text, std::min(reader.stoppedAt == 0 ? 0 : reader.stoppedAt - 1, nul));
    }
    if (nul != std::string_view::npos) throw errorAt(text, nul);
    if (top == JsonTop::container && !value.is_object() && !value.is_array()) throw errorAt(text, valueStart(text));
}

// Calls `visit` on every key and string of `value`.
template <typename Visit>
void eachText(const json& value, const Visit& visit) {
    if (value.is_string()) {
        visit(value.get_ref<const std::string&>());
    } else if (value.is_object()) {
        for (const auto& [name, member] : value.items()) {
            visit(name);
            eachText(member, visit);
        }
    } else if (value.is_array()) {
        for (const json& element : value) eachText(element, visit);
    }
}

}  // namespace

json parseJson(std::string_view text, JsonTop top) {
    json value;
    Reader reader(value);
    readJson(text, top, value, reader);
    return value;
}

KeptJson parseJsonKeeping(std::string_view text, JsonTop top) {
    KeptJson kept;
    kept.byteOrderMark = text.starts_with("\xEF\xBB\xBF");
    // The placeholders start with a control character and a count that no text of the document holds.
    std::vector<std::string> texts;
    eachText(parseJson(text, top), [&](const std::string& s) {
        if (s.find('\x01') != std::string::npos) texts.push_back(s);
    });
    for (int count = 0;; ++count) {
        kept.marker = "\x01quillbay-number-" + std::to_string(count) + "-";
        if (std::none_of(texts.begin(), texts.end(),
                         [&](const std::string& s) { return s.find(kept.marker) != std::string::npos; }))
            break;
    }
    KeepingReader reader(kept.value, kept, numberTokens(text.substr(0, text.find('\0'))));
    readJson(text, top, kept.value, reader);
    return kept;
}

std::string prettyJsonKeeping(const json& value, const KeptJson& read) {
    std::string text = prettyJson(value);
    if (!read.numbers.empty()) {
        eachText(value, [&](const std::string& s) {
            if (s.find(read.marker) == std::string::npos) return;
            std::string_view index = std::string_view(s).substr(read.marker.size());
            if (!s.starts_with(read.marker) || index.empty() || index.size() > 18 ||
                !std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                std::stoull(std::string(index)) >= read.numbers.size())
                throw std::invalid_argument("text holding the number placeholder marker");
        });
        for (std::size_t i = read.numbers.size(); i-- > 0;) {
            std::string placeholder = json(read.marker + std::to_string(i)).dump();
            for (std::size_t at = text.find(placeholder); at != std::string::npos;
                 at = text.find(placeholder, at + read.numbers[i].size()))
                text.replace(at, placeholder.size(), read.numbers[i]);
        }
    }
    return read.byteOrderMark ? "\xEF\xBB\xBF" + text : text;
}

std::string compactJson(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string prettyJson(const json& value) { return value.dump(2, ' ', false, json::error_handler_t::replace); }

std::optional<json> jsonValue(std::string_view text, JsonTop top) {
    try {
        return parseJson(text, top);
    } catch (const JsonSyntaxError&) {
        return std::nullopt;
    }
}

}  // namespace quillbay
