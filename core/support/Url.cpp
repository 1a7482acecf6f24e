/*
 * Cuts a URI reference into components by peeling from the outside in: fragment, query, scheme,
 * authority, and what is left is the path. Each piece is checked against the characters allowed in
 * it as it is cut, and one failure rejects the whole text. The small predicates at the top feed
 * the address checks and the authority splitter, and the final function runs the steps in their
 * required order. Views are narrowed along the way and copied into strings only when stored.
 */
#include "core/support/Url.h"

#include <vector>

namespace quillbay {

namespace {

// Plain ASCII ranges, so the result doesn't depend on the C locale and bytes from 0x80 up never
// match.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

// Every character is unreserved, a sub-delimiter, one of `extra`, or part of a "%" HEXDIG HEXDIG escape.
bool consistsOf(std::string_view s, std::string_view extra) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            // Both digits must lie inside the text: for "%4" 0 + 2 reaches the size 2, so it
            // fails. For "a%20" the escape starts at 1, and 3 is still below 4.
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    // An empty string passes, so callers that need content must test for it themselves.
    return true;
}

bool isScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return false;
    for (char c : s)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

std::vector<std::string_view> split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    // Gives at least one part and keeps empty ones: "a..b" gives three and an empty text gives
    // one. The address checks rely on this to reject doubled or trailing separators.
    for (std::size_t start = 0;;) {
        std::size_t end = s.find(separator, start);
        parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// dec-octet: 0-255 without leading zeros.
bool isDecOctet(std::string_view s) {
    // The length and digit tests come before std::stoi, which then can't throw.
    if (s.empty() || s.size() > 3) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    if (s.size() > 1 && s[0] == '0') return false;
    return std::stoi(std::string(s)) <= 255;
}

bool isIPv4(std::string_view s) {
    auto parts = split(s, '.');
    if (parts.size() != 4) return false;
    for (auto part : parts)
        if (!isDecOctet(part)) return false;
    return true;
}

bool isH16(std::string_view s) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (!isHex(c)) return false;
    return true;
}

// The 16-bit groups of one side of an IPv6 address; an IPv4 tail (allowed only on the last
// side) counts as two. None when a group is malformed.
std::optional<std::size_t> groupCount(std::string_view s, bool lastSide) {
    // An empty side is legal next to "::", so it counts zero groups. An empty group within a side,
    // as in ":1", is malformed.
    if (s.empty()) return 0;
    auto groups = split(s, ':');
    std::size_t count = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (isH16(groups[i])) count += 1;
        else if (lastSide && i + 1 == groups.size() && isIPv4(groups[i])) count += 2;
        else return std::nullopt;
    }
    return count;
}

bool isIPv6(std::string_view s) {
    std::size_t gap = s.find("::");
    if (gap == std::string_view::npos) {
        auto count = groupCount(s, true);
        // Without "::" all eight groups must be written out; an IPv4 tail leaves room for six
        // before it.
        return count && *count == 8;
    }
    std::string_view left = s.substr(0, gap);
    std::string_view right = s.substr(gap + 2);
    if (right.find("::") != std::string_view::npos) return false;
    auto leftCount = groupCount(left, false);
    auto rightCount = groupCount(right, true);
    return leftCount && rightCount && *leftCount + *rightCount <= 7;
}

// "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
bool isIPvFuture(std::string_view s) {
    if (s.empty() || (s[0] != 'v' && s[0] != 'V')) return false;
    std::size_t dot = s.find('.');
    // A dot at index 1 would leave no hexadecimal digit after the "v".
    if (dot == std::string_view::npos || dot < 2) return false;
    for (std::size_t i = 1; i < dot; ++i)
        if (!isHex(s[i])) return false;
    std::string_view rest = s.substr(dot + 1);
    if (rest.empty()) return false;
    for (char c : rest)
        if (!isUnreserved(c) && !isSubDelim(c) && c != ':') return false;
    return true;
}

// Fills `parts` as it goes, so after a false return it may be half set and the caller must drop
// it.
bool splitAuthority(std::string_view authority, UrlComponents& parts) {
    // Cuts at the first "@". A second one ends up in the host or port, where it isn't allowed, so
    // "a@b@c" is rejected.
    std::size_t at = authority.find('@');
    if (at != std::string_view::npos) {
        std::string_view userinfo = authority.substr(0, at);
        if (!consistsOf(userinfo, ":")) return false;
        std::size_t colon = userinfo.find(':');
        parts.user = std::string(userinfo.substr(0, colon));
        // Only the first colon separates: "u:p:q" gives the user "u" and the password "p:q".
        if (colon != std::string_view::npos) parts.password = std::string(userinfo.substr(colon + 1));
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    std::string_view rest;
    // A bracketed literal holds colons of its own, so the port is looked for only after the "]":
    // "[::1]:80" gives the host "[::1]" and the rest ":80".
    if (authority.starts_with('[')) {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        std::string_view literal = authority.substr(1, close - 1);
        if (!isIPv6(literal) && !isIPvFuture(literal)) return false;
        host = authority.substr(0, close + 1);
        rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
    } else {
        std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
        if (!consistsOf(host, "")) return false;
    }
    parts.host = std::string(host);
    // Here `rest` is empty or starts with ":". A bare colon, as in "host:", is accepted and leaves
    // the port unset.
    if (!rest.empty()) {
        std::string_view port = rest.substr(1);
        for (char c : port)
            if (!isDigit(c)) return false;
        if (!port.empty()) parts.port = std::string(port);
    }
    return true;
}

// Moves what follows the first `mark` of `text` into `part`; false when it holds a character it may not.
bool splitOff(std::string_view& text, char mark, std::optional<std::string>& part) {
    std::size_t at = text.find(mark);
    // A missing mark is no failure: `text` and `part` stay as they were.
    if (at == std::string_view::npos) return true;
    std::string_view tail = text.substr(at + 1);
    if (!consistsOf(tail, ":@/?")) return false;
    part = std::string(tail);
    text = text.substr(0, at);
    return true;
}

}  // namespace

std::optional<UrlComponents> urlComponents(std::string_view text) {
    UrlComponents parts;
    // The fragment must go first, since it may itself hold a "?": "a#b?c" has the fragment "b?c"
    // and no query.
    if (!splitOff(text, '#', parts.fragment) || !splitOff(text, '?', parts.query)) return std::nullopt;

    // A ":" before the first "/" ends a scheme; a relative reference may not hold one there.
    std::size_t colon = text.find(':');
    // With no "/" the search gives npos, the largest value, so any colon counts as being before
    // it. "a/b:c" has no scheme; ":x" is rejected for an empty one.
    if (colon != std::string_view::npos && colon < text.find('/')) {
        std::string_view scheme = text.substr(0, colon);
        if (!isScheme(scheme)) return std::nullopt;
        parts.scheme = std::string(scheme);
        text.remove_prefix(colon + 1);
    }

    // The authority runs to the next "/", which stays as the start of the path: "///x" gives an
    // empty host and the path "/x". Without a slash the path is empty.
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        std::size_t slash = text.find('/');
        if (!splitAuthority(text.substr(0, slash), parts)) return std::nullopt;
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    if (!consistsOf(text, ":@/")) return std::nullopt;
    parts.path = std::string(text);
    return parts;
}

}  // namespace quillbay
