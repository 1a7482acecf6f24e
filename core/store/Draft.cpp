#include "core/store/Draft.h"

#include "core/store/ServerDefinition.h"
#include "core/support/Text.h"

namespace quillbay {

const std::string_view skillTemplate = "---\nname: \ndescription: \n---\n\n";
const std::string_view httpServerTemplate =
    "{\n  \"type\": \"http\",\n  \"url\": \"https://mcp.example.com/mcp\",\n  \"tokenEnv\": \"MEU_TOKEN\"\n}";
const std::string_view stdioServerTemplate =
    "{\n  \"type\": \"stdio\",\n  \"command\": \"\",\n  \"args\": [],\n  \"env\": []\n}";
const std::array<std::string_view, 2> serverTemplates{httpServerTemplate, stdioServerTemplate};

namespace {

// A memory's "# " title line: the title untrimmed and the body after the first line break trimmed.
// "Begins with" compares user-perceived characters, so "# " followed by a combining mark does not count.
std::optional<std::pair<std::string, std::string>> titled(const std::string& text) {
    if (text::prefixCharacters(text, 2) != "# ") return std::nullopt;
    // A line break always ends its character (CR LF is one), so the first break scalar starts one.
    std::optional<text::Break> lineBreak = text::firstLineBreak(text);
    if (!lineBreak) return std::nullopt;
    return std::pair{text.substr(2, lineBreak->offset - 2),
                     text::trimmed(std::string_view(text).substr(lineBreak->offset + lineBreak->length))};
}

}  // namespace

Draft Draft::init(Kind kind, std::string_view fileName, const std::optional<std::string>& source) {
    std::string file = text::replacingInvalidUtf8(fileName);
    Draft draft{kind, std::nullopt, ServerDefinition::slug(file), file, ""};
    switch (kind) {
    case Kind::memories: {
        std::string content = source ? text::replacingInvalidUtf8(*source) : std::string();
        if (auto parts = titled(content)) {
            draft.title = std::move(parts->first);
            draft.body = std::move(parts->second);
        } else {
            draft.body = std::move(content);
        }
        break;
    }
    case Kind::skills: draft.body = std::string(skillTemplate); break;
    case Kind::mcps: draft.body = source ? text::replacingInvalidUtf8(*source) : std::string(httpServerTemplate); break;
    }
    return draft;
}

Draft Draft::editing(const Item& item) { return Draft{item.kind, item.version, item.name, item.title, item.body}; }

}  // namespace quillbay
