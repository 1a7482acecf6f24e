#pragma once

// Wiki-style links between memories: "[[name]]" in a memory's Markdown body.
#include "core/store/Item.h"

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

// Whether a memory that links to itself is among its own backlinks: the item page lists it under
// both headings, every other reader leaves it out.
enum class SelfLink { skipped, counted };

// A memory's links resolved among the memories of `items`, and the memories that link to it.
// `links` follows `item.links`; a link no memory answers keeps its name with a null `memory`, and
// with two memories of one name the first one given wins. `backlinks` follows the order given, each
// memory at most once, at most `limit` of them. Items of other kinds are neither targets nor
// sources. The pointers point into `items`. Never fails.
struct MemoryReferences {
    struct Link {
        std::string name;
        const Item* memory = nullptr;
    };
    std::vector<Link> links;
    std::vector<const Item*> backlinks;
    bool empty() const { return links.empty() && backlinks.empty(); }
};
MemoryReferences memoryReferences(const Item& item, std::span<const Item> items, SelfLink self,
                                  std::size_t limit = std::numeric_limits<std::size_t>::max());

// The names of the memories, other than `name` itself, whose links contain `name`, in the order given.
std::vector<std::string> backlinks(std::string_view name, std::span<const Item> items,
                                   std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace quillbay
