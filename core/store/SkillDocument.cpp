/*
 * Splits the text of a SKILL.md into its YAML header and Markdown body, and takes name and
 * description from the header. Line ends are unified first, so the searches for the "---" lines
 * need to know only "\n".
 */
#include "core/store/SkillDocument.h"

#include "core/support/Failure.h"
#include "core/support/Text.h"
#include "core/support/Yaml.h"

namespace quillbay {

namespace {

const char* const badHeader = "Preencha name e description no cabeçalho YAML de SKILL.md.";

std::string withUnixLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    // Drops a "\r" only when "\n" follows; a lone "\r" stays in the text.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

}  // namespace

SkillDocument::SkillDocument(std::string_view source) {
    // The extra "\n" lets a closing "---" on the last line, without a break, still close the header.
    std::string text = withUnixLineEnds(source) + "\n";
    if (!text.starts_with("---\n")) throw Failure(badHeader, FailureKind::invalidInput);
    std::string_view rest = std::string_view(text).substr(4);
    // The break before the closing dashes must lie in rest, so "---" directly after the opening
    // line does not close the header.
    std::size_t closing = rest.find("\n---\n");
    if (closing == std::string_view::npos) throw Failure(badHeader, FailureKind::invalidInput);

    try {
        yaml::Node header = yaml::parseRecord(rest.substr(0, closing));
        name_ = header.text("name");
        description_ = header.text("description");
    } catch (const yaml::Error&) {
        throw Failure(badHeader, FailureKind::invalidInput);
    }
    if (text::trimmed(description_).empty()) throw Failure(badHeader, FailureKind::invalidInput);

    std::string_view body = rest.substr(closing + 5);
    // Takes off the "\n" added above. With an empty body the size wraps round to a huge count,
    // which substr limits to the empty text.
    markdown_ = std::string(body.substr(0, body.size() - 1));
}

}  // namespace quillbay
