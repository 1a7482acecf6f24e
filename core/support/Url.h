#pragma once

// A strict RFC 3986 splitter: text that is not a URI reference by the RFC's grammar has no
// components. Nothing is normalised or decoded: every component is the text as written
// (percent-escapes kept, an IPv6 or future literal keeps its brackets, the scheme keeps its case).
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

struct UrlComponents {
    std::optional<std::string> scheme{};
    std::optional<std::string> user{};      // present when the authority holds an "@", even if empty
    std::optional<std::string> password{};  // present when the user information holds a ":"
    std::optional<std::string> host{};      // present when there is an authority ("//"), even if empty
    std::optional<std::string> port{};      // the digits after the host's ":", none when there are none
    std::string path{};
    std::optional<std::string> query{};     // present even when empty ("?")
    std::optional<std::string> fragment{};  // present even when empty ("#")

    bool operator==(const UrlComponents&) const = default;
};

// None when `text` is not a valid URI reference (absolute or relative), e.g. when it holds
// a space, a non-ASCII byte, a malformed percent-escape or a port that is not digits.
std::optional<UrlComponents> urlComponents(std::string_view text);

}  // namespace quillbay
