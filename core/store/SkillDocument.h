#pragma once

// The text of a skill's SKILL.md: a YAML header between two "---" lines, then Markdown.
#include <string>
#include <string_view>

namespace quillbay {

class SkillDocument {
public:
    // Throws Failure when the header is missing, does not decode into name and description,
    // or gives an empty description. Pure: reads nothing but `text`.
    explicit SkillDocument(std::string_view text);

    const std::string& name() const { return name_; }                // as written, not validated
    const std::string& description() const { return description_; }  // as written, not trimmed
    const std::string& markdown() const { return markdown_; }        // the body, "\n" line ends

private:
    std::string name_;
    std::string description_;
    std::string markdown_;
};

}  // namespace quillbay
