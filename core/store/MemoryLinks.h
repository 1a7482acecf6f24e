#pragma once

// Wiki-style links between memories: "[[name]]" in a memory's Markdown body.
#include "store/Item.h"

#include <cstddef>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// The distinct memory names the text links to, in order of first appearance.
// Code blocks, code spans, escaped brackets and invalid names are skipped. Never fails.
std::vector<std::string> memoryLinks(std::string_view markdown);

// Target name to the names of the items that link to it, in the order the items are given,
// at most `limit` per target. An item linking to itself is not its own backlink.
std::map<std::string, std::vector<std::string>> backlinkMap(
    std::span<const Item> items, std::size_t limit = std::numeric_limits<std::size_t>::max());
std::map<std::string, std::vector<std::string>> backlinkMap(
    std::span<const Item* const> items, std::size_t limit = std::numeric_limits<std::size_t>::max());

// The names of the items, other than `name` itself, whose links contain `name`, in the order given.
std::vector<std::string> backlinks(std::string_view name, std::span<const Item> items,
                                   std::size_t limit = std::numeric_limits<std::size_t>::max());

} // namespace quillbay
