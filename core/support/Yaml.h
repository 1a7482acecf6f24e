#pragma once

// A small decoding layer over LibYAML: one document as a plain tree.
// Choices: scalars are their value text, with no type resolution ("123", "~" and "true" stay
// text; an empty value is ""); tags and anchors are ignored; aliases are refused, so no
// document can expand into a huge tree; a stream must hold exactly one document; mapping
// keys must be scalars and unique; nesting deeper than maximumDepth is refused.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::yaml {

// Text that does not decode. Callers turn it into their own Failure sentence.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t maximumDepth = 256;

struct Node {
    enum class Type { scalar, sequence, mapping };
    // A mapping member. Not a std::pair: a pair of a type being defined does not compile everywhere.
    struct Entry;

    Type type = Type::scalar;
    std::string scalar;          // a scalar's value
    std::vector<Node> items;     // a sequence's elements
    std::vector<Entry> entries;  // a mapping's members, in document order

    // The member under `key` of a mapping; null when absent or when this is no mapping.
    const Node* find(std::string_view key) const;
    // The scalar under `key`; throws Error when absent or not a scalar.
    const std::string& text(std::string_view key) const;
};

struct Node::Entry {
    std::string first;  // the key
    Node second;        // the value
};

// The single document of `text`; throws Error.
Node parse(std::string_view text);
// The single document of `text`, which must be a mapping; throws Error.
Node parseRecord(std::string_view text);

}  // namespace quillbay::yaml
