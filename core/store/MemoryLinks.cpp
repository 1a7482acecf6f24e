/*
 * Turns Markdown text into the memory names it links to, and turns the links stored on items into
 * backlinks. The text is read line by line: fenced lines are dropped, and the others gather into
 * paragraphs that a collector tokenises, pairs backticks in and takes names from, one paragraph at
 * a time. The backlink functions never parse text; they read only the `links` and names already on
 * the items, so they are as current as those lists.
 */
#include "core/store/MemoryLinks.h"

#include "core/store/Kind.h"
#include "core/support/Failure.h"
#include "core/support/Text.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

namespace quillbay {

namespace {

// The token pattern \\[\\`\[]|`+|\[\[([a-z0-9_-]{1,64})\]\] scanned by hand: leftmost token first,
// alternatives in that order, backtick runs greedy, tokens never overlapping. The general
// regular-expression engine cost more than everything else a listing does per memory.
bool nameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; }

std::vector<text::Regex::Match> tokens(std::string_view s) {
    std::vector<text::Regex::Match> out;
    for (std::size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '`' || s[i + 1] == '[')) {
            out.push_back({i, i + 2, {std::nullopt}});
            i += 2;
        } else if (c == '`') {
            std::size_t end = std::min(s.find_first_not_of('`', i), s.size());
            out.push_back({i, end, {std::nullopt}});
            i = end;
        } else if (c == '[' && i + 1 < s.size() && s[i + 1] == '[') {
            // The scan may run one character past the limit, so a name of 65 characters gets
            // length 65 and is refused below instead of being cut to 64.
            std::size_t begin = i + 2, end = begin;
            while (end < s.size() && end - begin <= 64 && nameCharacter(s[end])) ++end;
            std::size_t length = end - begin;
            if (length >= 1 && length <= 64 && s.compare(end, 2, "]]") == 0) {
                out.push_back({i, end + 2, {std::pair{begin, end}}});
                i = end + 2;
            } else {
                // Advances by one bracket only, so in "[[[a]]" the failed try at the first bracket
                // is followed by a match at the second.
                ++i;
            }
        } else {
            ++i;
        }
    }
    return out;
}

// True for an empty string too, which is how an empty line ends a paragraph and a bare fence run
// counts as a closer.
bool whiteSpaceOnly(std::string_view s) {
    bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    for (char32_t c : text::codePoints(s))
        if (!text::isWhiteSpace(c)) return false;
    return true;
}

// The code fence being read: its mark and opening run, length 0 outside one (an opening run is at
// least 3). A plain value rather than an optional, whose empty state GCC 12 warns about as unset.
struct Fence {
    char mark = 0;
    std::size_t length = 0;
};

class LinkCollector {
public:
    void scan(const std::vector<std::string_view>& paragraph) {
        // A link never spans lines, and a paragraph without one yields nothing.
        if (std::none_of(paragraph.begin(), paragraph.end(),
                         [](std::string_view line) { return line.find("[[") != std::string_view::npos; }))
            return;
        // Lines are joined because a code span may open on one line and close on another. The
        // newline between them is no name character, so a link broken across lines still does not
        // match.
        std::string joined;
        for (std::size_t i = 0; i < paragraph.size(); ++i) {
            if (i) joined += '\n';
            joined.append(paragraph[i]);
        }
        auto matches = tokens(joined);

        // Each backtick run's partner: the nearest later run of exactly the same length.
        std::vector<std::optional<std::size_t>> partner(matches.size());
        std::unordered_map<std::size_t, std::size_t> nextRun;
        // Walking backwards leaves in `nextRun` the closest later run of each length. In "`a ``b`
        // [[c]]" the runs have lengths 1, 2 and 1: the first pairs with the third, the middle one
        // has no partner, and `c` is still found.
        for (std::size_t i = matches.size(); i-- > 0;) {
            if (joined[matches[i].begin] != '`') continue;
            std::size_t length = matches[i].end - matches[i].begin;
            if (auto it = nextRun.find(length); it != nextRun.end()) partner[i] = it->second;
            nextRun[length] = i;
        }

        for (std::size_t i = 0; i < matches.size(); ++i) {
            const auto& match = matches[i];
            char first = joined[match.begin];
            if (first == '`') {
                // The loop's own increment then steps past the closing run, so that run cannot
                // open another span. A run without a partner is plain text.
                if (partner[i]) i = *partner[i];  // a code span: skip to its closing run
                continue;
            }
            if (first == '\\' || !match.groups[0]) continue;
            auto [begin, end] = *match.groups[0];
            take(joined.substr(begin, end - begin));
        }
    }

    std::vector<std::string> result;

private:
    void take(std::string name) {
        try {
            validateName(name, Kind::memories);
        } catch (const Failure&) {
            return;
        }
        if (taken.insert(name).second) result.push_back(std::move(name));
    }

    std::set<std::string> taken;
};

// Strips at most three spaces: with four, the line still starts with a space and cannot open or
// close a fence.
std::string_view withoutLeadingSpaces(std::string_view line) {
    std::size_t n = 0;
    while (n < 3 && n < line.size() && line[n] == ' ') ++n;
    return line.substr(n);
}

}  // namespace

std::vector<std::string> memoryLinks(std::string_view markdown) {
    if (markdown.find("[[") == std::string_view::npos) return {};

    LinkCollector collector;
    std::vector<std::string_view> paragraph;
    Fence fence;
    for (std::string_view line : text::lines(markdown)) {
        std::string_view rest = withoutLeadingSpaces(line);
        if (!rest.empty() && (rest[0] == '`' || rest[0] == '~')) {
            char mark = rest[0];
            std::size_t run = std::min(rest.find_first_not_of(mark), rest.size());
            std::string_view info = rest.substr(run);
            if (fence.length == 0) {
                // A backtick run with another backtick later on its line is inline code, as in
                // "```a``` [[b]]", and stays in the paragraph; tilde fences have no such limit.
                if (run >= 3 && (mark == '~' || info.find('`') == std::string_view::npos)) {
                    // The text before a fence is scanned on its own, so a stray backtick there
                    // cannot pair with one after the fence.
                    collector.scan(paragraph);
                    paragraph.clear();
                    fence = Fence{mark, run};
                    continue;
                }
            } else {
                // A fence opened with four marks is not closed by three. One that is never closed
                // hides everything to the end of the text.
                if (mark == fence.mark && run >= fence.length && whiteSpaceOnly(info)) fence = Fence{};
                continue;
            }
        }
        if (fence.length != 0) continue;
        if (whiteSpaceOnly(line)) {
            collector.scan(paragraph);
            paragraph.clear();
        } else {
            paragraph.push_back(line);
        }
    }
    // The last paragraph may have no blank line after it to trigger its scan.
    collector.scan(paragraph);
    return std::move(collector.result);
}

std::map<std::string, std::vector<std::string>> backlinkMap(std::span<const Item* const> items, std::size_t limit) {
    std::map<std::string, std::vector<std::string>> map;
    for (const Item* item : items)
        for (const std::string& target : item->links) {
            // Compares names, not objects, so another item of the same name is left out as well.
            if (target == item->name) continue;
            auto& sources = map[target];
            if (sources.size() < limit) sources.push_back(item->name);
        }
    return map;
}

std::map<std::string, std::vector<std::string>> backlinkMap(std::span<const Item> items, std::size_t limit) {
    std::vector<const Item*> pointers;
    pointers.reserve(items.size());
    for (const Item& item : items) pointers.push_back(&item);
    return backlinkMap(pointers, limit);
}

MemoryReferences memoryReferences(const Item& item, std::span<const Item> items, SelfLink self, std::size_t limit) {
    MemoryReferences found;
    if (item.kind != Kind::memories) return found;
    std::unordered_map<std::string_view, const Item*> byName;
    for (const Item& candidate : items) {
        if (candidate.kind != Kind::memories) continue;
        // Stands before the limit check so that links still resolve against later memories once
        // the backlinks are full.
        if (!item.links.empty()) byName.try_emplace(candidate.name, &candidate);
        if (found.backlinks.size() >= limit) continue;
        if (self == SelfLink::skipped && candidate.name == item.name) continue;
        if (std::find(candidate.links.begin(), candidate.links.end(), item.name) != candidate.links.end())
            found.backlinks.push_back(&candidate);
    }
    found.links.reserve(item.links.size());
    for (const std::string& name : item.links) {
        auto memory = byName.find(name);
        found.links.push_back({name, memory == byName.end() ? nullptr : memory->second});
    }
    return found;
}

std::vector<std::string> backlinks(std::string_view name, std::span<const Item> items, std::size_t limit) {
    Item target{};
    target.kind = Kind::memories;
    target.name = name;
    std::vector<std::string> sources;
    // The target has no links of its own, so only backlinks are gathered. They point into `items`,
    // not into the local target.
    for (const Item* source : memoryReferences(target, items, SelfLink::skipped, limit).backlinks)
        sources.push_back(source->name);
    return sources;
}

}  // namespace quillbay
