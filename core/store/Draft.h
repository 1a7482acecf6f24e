#pragma once

// The item editor's working copy of an item, shared by the editor and the main window.
#include "core/store/Item.h"
#include "core/store/Kind.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

struct Draft {
    Kind kind = Kind::memories;
    std::optional<std::string> version;  // the stored item's version; none for an item not saved yet
    std::string name;
    std::string title;  // used by the store for memories only
    std::string body;

    // A new draft (no version) named after the slug of `fileName`. Memories take their title and
    // body from a "# " first line in `source`; skills always start from the header template;
    // servers take `source`, else the HTTP template. Pure; never throws. Invalid UTF-8 in either
    // argument becomes U+FFFD.
    static Draft init(Kind kind, std::string_view fileName, const std::optional<std::string>& source);

    // The draft of an existing item, field by field, for editing it.
    static Draft editing(const Item& item);

    bool operator==(const Draft&) const = default;
};

// A SKILL.md header with an empty name and description, its closing line and one empty line.
extern const std::string_view skillTemplate;
// The editor's two server definitions, HTTP first; neither ends with a line break.
extern const std::string_view httpServerTemplate;
extern const std::string_view stdioServerTemplate;
extern const std::array<std::string_view, 2> serverTemplates;

}  // namespace quillbay
