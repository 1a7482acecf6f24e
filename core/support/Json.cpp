#include "support/Json.h"

#include "support/Failure.h"

#include <algorithm>
#include <optional>

namespace quillbay {

JsonSyntaxError::JsonSyntaxError(std::size_t line, std::size_t column)
    : std::runtime_error("JSON inválido na linha " + std::to_string(line) + ", coluna " + std::to_string(column) +
                         "."),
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

} // namespace

json parseJson(std::string_view text, JsonTop top) {
    json value;
    Reader reader(value);
    // The position is the 1-based index of the last character read: where reading stopped.
    if (!json::sax_parse(text.begin(), text.end(), &reader)) {
        // The text read so far was valid, so the first bracket one level too deep is where reading stopped.
        if (reader.tooDeep) throw errorAt(text, tooDeep(text).value_or(0));
        throw errorAt(text, reader.stoppedAt == 0 ? 0 : reader.stoppedAt - 1);
    }
    if (top == JsonTop::container && !value.is_object() && !value.is_array()) throw errorAt(text, valueStart(text));
    return value;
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

} // namespace quillbay
