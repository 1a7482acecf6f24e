#pragma once

// The one JSON reader and writer of the core, over nlohmann::json.
// Objects keep their keys sorted in UTF-8 byte order (the default std::map).
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

using json = nlohmann::json;

enum class JsonTop {
    anyValue,   // any JSON value at the top level
    container,  // only an object or a list: a bare string, number or literal is refused
};

// Parses UTF-8 text; throws JsonSyntaxError naming the line and column where reading stopped.
// Invalid UTF-8 is refused like any other syntax error: a caller that accepts damaged
// text cleans it first with text::replacingInvalidUtf8. Nesting deeper than
// jsonMaximumDepth is refused too, so no later recursive walk can exhaust the stack.
json parseJson(std::string_view text, JsonTop top = JsonTop::anyValue);

inline constexpr std::size_t jsonMaximumDepth = 512;

// parseJson's value, or none for text it refuses.
std::optional<json> jsonValue(std::string_view text, JsonTop top = JsonTop::anyValue);

// A user's JSON text read so that writing it back keeps what it says and how its numbers are
// written: nlohmann would turn 123456789012345678901234567890 into 1.2345678901234568e+29 and
// 1E5 into 100000.0. Each number that would not be written as read stands in the value as a
// placeholder text (that no text of the document contains), turned back into its number text
// by prettyJsonKeeping. A leading byte order mark is kept too.
struct KeptJson {
    json value;
    std::string marker;                // the placeholders' common start
    std::vector<std::string> numbers;  // number texts, by placeholder index
    bool byteOrderMark = false;
    std::optional<std::string> repeatedKey;  // a key that appears twice in one object: one value is lost
};

// Reads like parseJson; throws JsonSyntaxError.
KeptJson parseJsonKeeping(std::string_view text, JsonTop top = JsonTop::anyValue);
// prettyJson of `value`, a changed copy of `read.value`, with the numbers and byte order mark of
// `read` back in place. Throws std::invalid_argument for a text holding the marker that is no placeholder.
std::string prettyJsonKeeping(const json& value, const KeptJson& read);

// No spaces at all: {"a":[1,2]}. Forward slashes are never escaped; non-ASCII stays UTF-8.
// Strings holding invalid UTF-8 are written with U+FFFD in place, so writing never throws.
std::string compactJson(const json& value);
// Indented by two spaces, "key": value. These bytes are item versions: never change them.
std::string prettyJson(const json& value);

}  // namespace quillbay
