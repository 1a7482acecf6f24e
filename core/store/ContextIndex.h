#pragma once

// The search index over memories or over skills, kept between searches.
#include "core/store/Item.h"
#include "core/store/Kind.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillbay {

class ContextIndex {
public:
    static constexpr std::size_t pageSize = 30;
    static constexpr std::size_t maximumQueryLength = 256;  // UTF-16 code units

    // A passage of an item's text: as written, and lower-cased and folded for matching.
    struct Chunk {
        std::string excerpt;
        std::string key;
        bool operator==(const Chunk&) const = default;
    };

    // The prepared text of one item at one version.
    struct Document {
        std::string version;
        std::string label;  // folded summary (skills) or title (other kinds)
        std::string full;   // name, label and folded body, joined by spaces
        std::vector<Chunk> chunks;
        // One bit per hashed run of three bytes of `full`: a word with a run whose bit is clear cannot occur
        // there, which spares most texts a scan.
        std::vector<std::uint64_t> triples;

        // Throws the SKILL.md Failure when a skill's body is not a valid SKILL.md text.
        static Document prepare(const Item& item);

        struct Match {
            long score;
            std::string excerpt;
        };
        // None unless every word occurs in `full`. Words are folded and distinct.
        std::optional<Match> match(std::string_view name, const std::vector<std::string>& words) const;

        bool operator==(const Document&) const = default;
    };

    // Item key ("memories/notes") to its document, shared so that reuse copies nothing.
    using Documents = std::unordered_map<std::string, std::shared_ptr<const Document>>;

    // One ranked result.
    struct Hit {
        Kind kind = Kind::memories;
        std::string id;  // the item's name
        std::string version;
        std::string excerpt;
        WallClock::time_point modified;
        std::string title;                   // other kinds than skills
        std::string description;             // skills: the summary's first 320 UTF-16 code units
        std::vector<std::string> links;      // other kinds: up to three linked items among those searched
        std::vector<std::string> backlinks;  // other kinds: up to three items linking here
        bool operator==(const Hit&) const = default;
    };

    // One page of ranked results and how many matched in all.
    struct Page {
        std::size_t total = 0;
        std::vector<Hit> items;
        bool operator==(const Page&) const = default;
    };

    ContextIndex() = default;

    // One page of ranked results, at most pageSize from `offset` (a negative one counts as 0). Throws Failure
    // for a query longer than 256 UTF-16 code units, or a skill's SKILL.md Failure; `docs` is then unchanged.
    Page search(std::span<const Item> items, std::string_view query, std::int64_t offset);
    // The same over shared items. Given the same snapshot as the last search, nothing is prepared again: only
    // the query is matched.
    Page searchSnapshot(const std::shared_ptr<const ItemSnapshot>& items, std::string_view query, std::int64_t offset);

    // The documents of the items of the last successful search.
    const Documents& docs() const { return docs_; }

    // Lower-cased, folded, split at white space, repeats removed (first kept).
    static std::vector<std::string> words(std::string_view query);
    // Cuts a text into sections at headings and each section into overlapping chunks.
    static std::vector<Chunk> chunks(std::string_view text);

private:
    enum class Source { items, snapshot, sameSnapshot };
    Page run(std::span<const Item* const> items, Source source, std::string_view query, std::int64_t offset);

    Documents docs_;
    // The last snapshot searched, its documents in its order and its backlinks.
    std::shared_ptr<const ItemSnapshot> snapshot_;
    std::vector<std::shared_ptr<const Document>> ordered_;
    std::unordered_map<const Item*, std::shared_ptr<const Document>> byItem_;
    std::map<std::string, std::vector<std::string>> backlinks_;
};

}  // namespace quillbay
