/*
 * Ranks items by the query words they contain, keeping their folded text between searches. Both
 * public searches gather item pointers and hand them to run, which reuses or prepares one document
 * per item, matches them in parallel, and only then replaces the kept documents and builds the
 * page. An item's failure is rethrown before that replacement, so the previous state still stands.
 * The kept maps are written without a lock, so one index must not be searched from two threads at
 * once.
 */
#include "core/store/ContextIndex.h"

#include "core/store/MemoryLinks.h"
#include "core/store/SkillDocument.h"
#include "core/support/Failure.h"
#include "core/support/Parallel.h"
#include "core/support/Text.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace quillbay {

namespace {

constexpr std::size_t backlinkLimit = 3;
constexpr std::size_t linkLimit = 3;
constexpr std::size_t descriptionLength = 320;  // UTF-16 code units
// A heading opens a new section only once the current one has this many units; a shorter one runs
// on into the next.
constexpr std::size_t minimumSectionLength = 80;
constexpr std::size_t windowLength = 240;
// Less than windowLength, so neighbouring windows share 80 units: a word of up to 80 units cut at
// the end of one is whole in the next.
constexpr std::size_t windowStep = 160;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf16(std::u16string& out, char32_t c) {
    if (c > 0xFFFF) {
        // U+1F600 leaves 0xF600 here: its top bits, 0x3D, give 0xD83D and its low ten bits, 0x200,
        // give 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

std::u16string utf16(std::string_view s) {
    std::u16string out;
    for (char32_t c : text::codePoints(s)) appendUtf16(out, c);
    return out;
}

// Callers never split a surrogate pair; a lone half would become U+FFFD.
std::string utf8(std::u16string_view s) {
    std::u32string points;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t unit = s[i];
        if (isHighSurrogate(unit) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) {
            // The reverse of appendUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which
            // is U+1F600.
            points.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            points.push_back(U'\uFFFD');
        } else {
            points.push_back(unit);
        }
    }
    return text::utf8(points);
}

// The first `length` UTF-16 code units, one fewer when that would split a pair.
std::string utf16Prefix(std::string_view s, std::size_t length) {
    std::u16string units = utf16(s);
    if (units.size() <= length) return std::string(s);
    // With a length of 320 and a pair at units 319 and 320, counted from 0, only 319 units are
    // kept. The test for zero comes first because length - 1 would wrap around.
    if (length > 0 && isHighSurrogate(units[length - 1])) --length;
    return utf8(std::u16string_view(units).substr(0, length));
}

// One to six "#" followed by a space or a tab.
bool isHeading(std::string_view rest) {
    std::size_t hashes = 0;
    while (hashes < rest.size() && rest[hashes] == '#') ++hashes;
    // The size test comes before rest[hashes] is read, so a line of nothing but "##" is no
    // heading.
    return hashes >= 1 && hashes <= 6 && hashes < rest.size() && (rest[hashes] == ' ' || rest[hashes] == '\t');
}

// Cuts one section into overlapping windows. A section of 500 units gives 0-240, 160-400 and
// 320-500; an empty one gives none.
void cutSection(const std::u16string& section, std::vector<ContextIndex::Chunk>& out) {
    for (std::size_t start = 0; start < section.size(); start += windowStep) {
        std::size_t end = std::min(start + windowLength, section.size());
        std::size_t first = start, last = end;
        // A window edge can fall inside a surrogate pair. The half is dropped here, and the
        // neighbouring window holds the pair whole because the two overlap.
        if (isLowSurrogate(section[first])) ++first;
        if (isHighSurrogate(section[last - 1])) --last;
        std::string excerpt = first < last ? utf8(std::u16string_view(section).substr(first, last - first)) : "";
        std::string key = text::folded(excerpt);
        out.push_back({std::move(excerpt), std::move(key)});
        // Without this stop, the 500 unit section would get a fourth window, 480-500, that only
        // repeats the end of the third.
        if (end == section.size()) break;
    }
}

// glibc's memmem skips ahead on pairs of bytes: several times faster here than a find that stops at every
// occurrence of the word's first letter.
constexpr std::size_t tripleBits = 4096;

// Hashes the three bytes at i to a bit number. The product wraps at 32 bits and the shift keeps
// its top 12, giving 0 to 4095, so the shift and tripleBits must change together. The caller makes
// sure that i + 3 is within the text.
std::size_t tripleAt(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at])); };
    return static_cast<std::size_t>(((byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2)) * 2654435761u) >> 20);
}

std::vector<std::uint64_t> triplesOf(std::string_view text) {
    std::vector<std::uint64_t> bits(tripleBits / 64);
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        std::size_t bit = tripleAt(text, i);
        // Bit 130, for instance, is bit 2 of the third 64-bit element.
        bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    return bits;
}

// False is certain; true may come from two runs sharing a bit, so the caller still has to scan. A
// word under three bytes has no run to test and passes.
bool mayContain(const std::vector<std::uint64_t>& bits, std::string_view word) {
    for (std::size_t i = 0; i + 3 <= word.size(); ++i) {
        std::size_t bit = tripleAt(word, i);
        if (!(bits[bit / 64] & (std::uint64_t{1} << (bit % 64)))) return false;
    }
    return true;
}

bool contains(std::string_view text, std::string_view word) {
    return word.empty() || ::memmem(text.data(), text.size(), word.data(), word.size()) != nullptr;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

}  // namespace

// Folding comes before the split, so words that differ only in case count as repeats. The linear
// search suits the short lists that run's limit on the query leaves.
std::vector<std::string> ContextIndex::words(std::string_view query) {
    std::vector<std::string> out;
    for (const auto& piece : text::whiteSpacePieces(text::folded(query))) {
        std::string word = text::utf8(piece);
        if (std::find(out.begin(), out.end(), word) == out.end()) out.push_back(std::move(word));
    }
    return out;
}

std::vector<ContextIndex::Chunk> ContextIndex::chunks(std::string_view text) {
    std::vector<Chunk> out;
    std::u16string section;
    for (std::string_view line : text::lines(text)) {
        if (line.empty()) continue;
        std::string_view rest = line;
        // Up to three leading spaces still allow a heading, as in Markdown; with four, the fourth
        // stays in front and the line is plain text.
        for (int i = 0; i < 3 && !rest.empty() && rest[0] == ' '; ++i) rest.remove_prefix(1);
        if (!rest.empty() && rest[0] == '#' && section.size() >= minimumSectionLength && isHeading(rest)) {
            cutSection(section, out);
            section.clear();
        }
        // The heading's own line goes into the section it opens. Runs of white space, line breaks
        // included, become one space, so an excerpt reads as a single line.
        for (const auto& piece : text::whiteSpacePieces(line)) {
            if (!section.empty()) section.push_back(u' ');
            for (char32_t c : piece) appendUtf16(section, c);
        }
    }
    // The last section has no heading after it to cut it. A text without words leaves it empty and
    // yields no chunk.
    cutSection(section, out);
    return out;
}

ContextIndex::Document ContextIndex::Document::prepare(const Item& item) {
    Document document;
    document.version = item.version;
    document.label = text::folded(item.kind == Kind::skills ? item.summary : item.title);
    // The full text decides whether an item matches, while the chunks only supply the excerpt and
    // a small part of the score. A word found only in the name or label therefore matches without
    // being in a chunk.
    document.full = item.name + " " + document.label + " " + text::folded(item.body);
    document.chunks = ContextIndex::chunks(item.kind == Kind::skills ? SkillDocument(item.body).markdown() : item.body);
    // Must follow the line that fills the full text: bits taken from another text would rule out
    // words that do occur.
    document.triples = triplesOf(document.full);
    return document;
}

std::optional<ContextIndex::Document::Match> ContextIndex::Document::match(
    std::string_view name, const std::vector<std::string>& words) const {
    // One missing word rejects the item. The bits are tried first because they are cheaper than a
    // scan; a document without bits goes straight to the scan. A query without words passes, so it
    // lists every item with a score of 0.
    for (const auto& word : words)
        if ((!triples.empty() && !mayContain(triples, word)) || !contains(full, word)) return std::nullopt;

    const Chunk* best = nullptr;
    std::size_t bestCount = 0;
    for (const Chunk& chunk : chunks) {
        std::size_t count = std::count_if(words.begin(), words.end(),
                                          [&](const std::string& word) { return contains(chunk.key, word); });
        // The first chunk is taken even when it holds no word, so an item that has chunks gets an
        // excerpt. On equal counts the earlier chunk stays.
        if (!best || count > bestCount) {
            best = &chunk;
            bestCount = count;
        }
        if (count == words.size()) break;
    }

    // For "git hooks" against the name "git" and the label "git hooks", the whole phrase gives 20,
    // "git" gives 4 + 3, "hooks" gives 3, and a chunk with both words gives 2: 32 in all.
    long score = 0;
    std::string phrase = joined(words);
    if (phrase == name || phrase == label) score += 10 * static_cast<long>(words.size());
    for (const auto& word : words) {
        if (contains(name, word)) score += 4;
        if (contains(label, word)) score += 3;
    }
    score += static_cast<long>(bestCount);
    return Match{score, best ? best->excerpt : std::string()};
}

ContextIndex::Page ContextIndex::search(std::span<const Item> items, std::string_view query, std::int64_t offset) {
    std::vector<const Item*> pointers;
    pointers.reserve(items.size());
    for (const Item& item : items) pointers.push_back(&item);
    Page page = run(pointers, Source::items, query, offset);
    // The documents now belong to these items, so the snapshot's state goes. The byItem_ keys are
    // addresses inside that snapshot: kept after its release, one could equal the address of a new
    // item and bring back the wrong document.
    snapshot_.reset();
    ordered_.clear();
    byItem_.clear();
    return page;
}

ContextIndex::Page ContextIndex::searchSnapshot(const std::shared_ptr<const ItemSnapshot>& items,
                                                std::string_view query, std::int64_t offset) {
    std::vector<const Item*> pointers;
    pointers.reserve(items->size());
    for (const auto& item : *items) pointers.push_back(item.get());
    // Compares the pointers, not the contents: an equal snapshot at another address takes the
    // longer way and reuses documents item by item.
    Page page = run(pointers, snapshot_ && snapshot_ == items ? Source::sameSnapshot : Source::snapshot, query, offset);
    // Set only after run has succeeded, so after a failure snapshot_ still agrees with ordered_
    // and byItem_.
    snapshot_ = items;
    return page;
}

ContextIndex::Page ContextIndex::run(std::span<const Item* const> items, Source source, std::string_view query,
                                     std::int64_t offset) {
    const bool same = source == Source::sameSnapshot;
    if (text::utf16Length(query) > maximumQueryLength) throw Failure("Use até 256 caracteres na busca.");
    std::vector<std::string> queryWords = words(query);

    // Each item is prepared (when its version changed) and matched on its own: do that on a few
    // threads, then gather in item order so the first failure and the ranking ties are as in one pass.
    // The same snapshot again has its documents already in order.
    struct Slot {
        std::shared_ptr<const Document> document;  // none when the same snapshot's is used
        bool carried = false;                      // the document of the same item in the last snapshot
        std::optional<Document::Match> match;
        std::exception_ptr failure;
    };
    // A thread writes only the slots of its own range and only reads the kept maps, so the
    // matching needs no lock.
    std::vector<Slot> slots(items.size());
    parallelRanges(items.size(), 256, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const Item& item = *items[i];
            Slot& slot = slots[i];
            try {
                if (same) {
                    // The order is that of the same snapshot, so index i names the same item in
                    // both lists.
                    slot.match = ordered_[i]->match(item.name, queryWords);
                    continue;
                }
                // An item shared by the last snapshot is the same value, so its document still holds.
                if (auto carried = byItem_.find(&item); carried != byItem_.end()) {
                    slot.document = carried->second;
                    // Tells the update below that docs_ already has this document under the item's
                    // key.
                    slot.carried = true;
                } else if (auto old = docs_.find(item.id()); old != docs_.end() && old->second->version == item.version)
                    slot.document = old->second;
                else slot.document = std::make_shared<const Document>(Document::prepare(item));
                slot.match = slot.document->match(item.name, queryWords);
            } catch (...) {
                // Held in the slot so that it can be thrown again on the calling thread.
                slot.failure = std::current_exception();
            }
        }
    });

    struct Ranked {
        const Item* item;
        long score;
        std::string excerpt;
    };
    std::vector<Ranked> hits;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Slot& slot = slots[i];
        // Going through the slots in order throws the failure of the earliest item, whichever
        // thread finished first, and no member has changed yet.
        if (slot.failure) std::rethrow_exception(slot.failure);
        if (slot.match) hits.push_back({items[i], slot.match->score, std::move(slot.match->excerpt)});
    }
    if (source == Source::items) {
        Documents fresh;
        fresh.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) fresh[items[i]->id()] = std::move(slots[i].document);
        docs_ = std::move(fresh);
        backlinks_ = backlinkMap(items, backlinkLimit);
    } else if (source == Source::snapshot) {
        // Only the items the last snapshot did not share change the documents by key: few after one save.
        std::unordered_map<const Item*, std::shared_ptr<const Document>> next;
        next.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) next.emplace(items[i], slots[i].document);
        std::vector<const Item*> gone;
        for (const auto& [item, document] : byItem_)
            if (!next.contains(item)) gone.push_back(item);
        // An empty byItem_ means that docs_ may come from a search over plain items, so it is
        // rebuilt. Beyond 64 it is rebuilt too, since an item that is gone costs a pass over the
        // new items below.
        const bool afresh = byItem_.empty() || gone.size() > 64;
        if (afresh) docs_.clear();
        ordered_.clear();
        ordered_.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Has to read the slot before the next line moves its document out. When one of 1,000
            // shared items is replaced, this writes a single entry.
            if (afresh || !slots[i].carried) docs_[items[i]->id()] = slots[i].document;
            ordered_.push_back(std::move(slots[i].document));
        }
        // The last snapshot, still held, keeps the items it no longer shares alive until it is replaced.
        if (!afresh)
            for (const Item* old : gone)
                if (std::none_of(items.begin(), items.end(),
                                 [&](const Item* item) { return item->kind == old->kind && item->name == old->name; }))
                    docs_.erase(old->id());
        byItem_ = std::move(next);
        backlinks_ = backlinkMap(items, backlinkLimit);
    }
    const auto& backlinks = backlinks_;

    // Equal scores keep the order of the items, so successive pages over the same items neither
    // repeat nor skip a hit.
    std::stable_sort(hits.begin(), hits.end(), [](const Ranked& a, const Ranked& b) { return a.score > b.score; });

    Page page;
    page.total = hits.size();
    std::size_t first = static_cast<std::size_t>(std::max<std::int64_t>(offset, 0));
    // With 65 hits, offset 60 gives the last five; an offset past the end gives no items but still
    // the total.
    for (std::size_t i = first; i < hits.size() && i < first + pageSize; ++i) {
        const Item& item = *hits[i].item;
        Hit hit;
        hit.kind = item.kind;
        hit.id = item.name;
        hit.version = item.version;
        hit.excerpt = std::move(hits[i].excerpt);
        hit.modified = item.modified;
        if (item.kind == Kind::skills) {
            hit.description = utf16Prefix(item.summary, descriptionLength);
        } else {
            hit.title = item.title;
            for (const auto& name : item.links) {
                if (hit.links.size() == linkLimit) break;
                // Leaves out links to itself and to memories that were not searched. The documents
                // were brought up to date above, and the key must have the form that item.id()
                // gives them.
                if (name != item.name && docs_.contains(std::string(id(Kind::memories)) + "/" + name))
                    hit.links.push_back(name);
            }
            if (auto found = backlinks.find(item.name); found != backlinks.end()) hit.backlinks = found->second;
        }
        page.items.push_back(std::move(hit));
    }
    return page;
}

}  // namespace quillbay
