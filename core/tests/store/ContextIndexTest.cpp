/*
 * Checks the search over memories and skills: how a query is split and scored, how text is cut
 * into excerpts, how pages and links are put together, and when prepared documents are used again.
 * Small helpers build items and reduce results to plain values, so that expectations can be
 * written by hand. The earlier tests trace exact numbers; the last ones walk through random texts
 * and snapshots and compare with a direct text search or a newly made index. An index keeps its
 * documents from one search to the next, so the order of calls inside a test matters, and docs()
 * is how the tests look at that state.
 */
#include "core/store/ContextIndex.h"
#include "core/support/Failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace quillbay;

namespace {

// Links are given by hand and not read from the body here, so a test that writes [[name]] in the
// body passes the same name in links. The summary is cut at 230 bytes, not characters, which may
// leave half of an accented letter at its end.
Item memory(std::string name, std::string title, std::string body, std::vector<std::string> links = {},
            std::string version = "v1") {
    Item item{};
    item.kind = Kind::memories;
    item.name = std::move(name);
    item.title = std::move(title);
    item.body = std::move(body);
    item.summary = item.body.substr(0, 230);
    item.version = std::move(version);
    item.links = std::move(links);
    item.modified = WallClock::time_point(std::chrono::microseconds(1'234'567'500));
    return item;
}

// The body is a whole skill text, header included, while the summary holds the bare description
// and the title repeats the name. That split lets a test tell a hit in the header from a hit in
// the label or in the text below it.
Item skill(std::string name, std::string description, std::string markdown, std::string version = "s1") {
    Item item{};
    item.kind = Kind::skills;
    item.name = name;
    item.title = name;
    item.body = "---\nname: " + name + "\ndescription: " + description + "\n---\n" + markdown;
    // Moved after the body was built from it; the other way round the header would be built from a
    // moved-from string.
    item.summary = std::move(description);
    item.version = std::move(version);
    item.modified = WallClock::time_point(std::chrono::seconds(2));
    return item;
}

std::vector<std::string> ids(const ContextIndex::Page& result) {
    std::vector<std::string> out;
    for (const auto& entry : result.items) out.push_back(entry.id);
    return out;
}

// Matches one item without an index. A refused match gives -1, which keeps it apart from 0, the
// score of an item that matches an empty query.
long score(const Item& item, std::string_view query) {
    auto match = ContextIndex::Document::prepare(item).match(item.name, ContextIndex::words(query));
    return match ? match->score : -1;
}

std::vector<std::string> excerpts(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& chunk : ContextIndex::chunks(text)) out.push_back(chunk.excerpt);
    return out;
}

// The sentence speaks of characters, but the limit it reports is counted in UTF-16 units, as the
// next test shows.
const char* tooLong = "Use até 256 caracteres na busca.";

}  // namespace

TEST(ContextIndex, QueryLimitCountsUtf16UnitsAndKeepsTheCache) {
    ContextIndex index;
    std::vector<Item> items = {memory("a", "A", "text")};
    index.search(items, "", 0);
    // A copy of the map, so that the comparison below is with the state before the refused query.
    auto before = index.docs();

    std::string faces;
    for (int i = 0; i < 128; ++i) faces += "\U0001F600";  // 256 UTF-16 units, 512 bytes
    EXPECT_EQ(index.search(items, faces, 0).total, 0u);
    try {
        // 128 faces of two units and one letter make 257 units. The item list is empty on purpose:
        // if the documents were brought up to date before the query is checked, the one for "a"
        // would be dropped here.
        index.search({}, faces + "a", 0);
        FAIL() << "257 units accepted";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), tooLong);
    }
    EXPECT_EQ(index.docs().size(), 1u) << "a refused query leaves the documents";
    EXPECT_EQ(index.docs().at("memories/a"), before.at("memories/a"));
    // Exactly 256 units is still accepted.
    EXPECT_NO_THROW(index.search(items, std::string(256, 'x'), 0));
}

TEST(ContextIndex, ScoresNamesLabelsAndChunks) {
    Item notes = memory("deploy-notes", "Deploy Notes", "How to deploy the service.");
    // The hyphen keeps this a single word. It occurs in the name but neither in the label "Deploy
    // Notes" nor in the body, so the name alone gives points: 10 for the phrase and 4 for the
    // word.
    EXPECT_EQ(score(notes, "deploy-notes"), 10 + 4);          // name phrase and name word
    // The label holds the whole phrase, for 20. Each of the two words adds 4 in the name and 3 in
    // the label, and "deploy" alone occurs in the body, for 1, which makes 35. The name has a
    // hyphen where the query has a space, so its phrase points are not given.
    EXPECT_EQ(score(notes, "deploy notes"), 20 + 8 + 6 + 1);  // label phrase, name, label, chunk
    EXPECT_EQ(score(notes, "DEPLOY deploy Notes notes"), score(notes, "deploy notes")) << "repeats count once";
    EXPECT_EQ(score(notes, "service"), 1);
    EXPECT_EQ(score(notes, "service absent"), -1) << "every word must occur";
    EXPECT_EQ(score(notes, ""), 0);

    // The two items hold the same words with and without accents, and each is asked with both
    // spellings, so folding is checked on the side of the query and on the side of the text.
    Item accented = memory("cafe", "Reunião", "Ação de graças no café.");
    Item plain = memory("cafe2", "Reuniao", "Acao de gracas no cafe.");
    for (const Item* item : {&accented, &plain}) {
        EXPECT_EQ(score(*item, "AÇÃO reunião"), score(*item, "acao reuniao")) << item->name;
        // Two equal scores could both be -1; this shows that the accented word really matches.
        EXPECT_GT(score(*item, "ação"), 0) << item->name;
    }
}

// The forty notes hold the word in their body alone and tie, so they keep the order given. "best"
// was added last but also has the word in its title, which puts it first. "other" does not match,
// hence 41 of 42.
TEST(ContextIndex, RanksStablyAndPages) {
    std::vector<Item> items;
    for (int i = 0; i < 40; ++i) items.push_back(memory("m" + std::to_string(i), "Note", "common words here"));
    items.push_back(memory("best", "Common", "common"));
    items.push_back(memory("other", "Other", "nothing to see"));

    ContextIndex index;
    ContextIndex::Page first = index.search(items, "common", 0);
    EXPECT_EQ(first.total, 41u);
    ASSERT_EQ(first.items.size(), 30u);
    EXPECT_EQ(ids(first)[0], "best");
    EXPECT_EQ(ids(first)[1], "m0");
    // A page holds 30 hits: "best" and then m0 to m28. That leaves m29 to m39, the 11 hits of the
    // second page, while the total stays the count of all matches on both.
    EXPECT_EQ(ids(first)[29], "m28");

    ContextIndex::Page second = index.search(items, "common", 30);
    EXPECT_EQ(second.total, 41u);
    ASSERT_EQ(second.items.size(), 11u);
    EXPECT_EQ(ids(second)[0], "m29") << "offset 30 starts with the 31st match";

    // A negative offset counts as 0, and one past the last match gives an empty page instead of a
    // failure.
    EXPECT_EQ(ids(index.search(items, "common", -5)), ids(first));
    EXPECT_EQ(index.search(items, "common", 100).items.size(), 0u);

    ContextIndex::Page all = index.search(items, "", 0);
    EXPECT_EQ(all.total, 42u) << "an empty query lists everything in the given order";
    EXPECT_EQ(ids(all)[0], "m0");
}

// A window is 240 units long and the next starts 160 further on, so neighbours share 80 units and
// a phrase at a border can still be found whole in one of them.
TEST(ContextIndex, CutsSectionsIntoOverlappingWindows) {
    std::string section;
    for (int i = 0; i < 50; ++i) section += "abcdefghi ";  // 500 units once the last space is collapsed away
    auto windows = excerpts(section);
    // The text is 499 units, so windows start at 0, 160 and 320. The third runs to the end with
    // 179 units, and no fourth starts at 480 because nothing would be left for it to add.
    std::string collapsed = section.substr(0, 499);
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0], collapsed.substr(0, 240));
    EXPECT_EQ(windows[1], collapsed.substr(160, 240));
    EXPECT_EQ(windows[2], collapsed.substr(320));

    EXPECT_EQ(excerpts(std::string(240, 'a')).size(), 1u);
    // One unit too many for a single window: the second starts at 160 and holds the last 81.
    EXPECT_EQ(excerpts(std::string(241, 'a')).size(), 2u);
    EXPECT_TRUE(excerpts("").empty());
    EXPECT_TRUE(excerpts("\n \n\t\n").empty());

    // Lines are collapsed and joined by one space; empty lines vanish.
    EXPECT_EQ(excerpts("  one \t two\n\n\r\nthree\u2028four"), (std::vector<std::string>{"one two three four"}));

    // No window splits a surrogate pair: one ending on a high half ends earlier, one starting on a low half later.
    std::string face = "\U0001F600";
    // The first face takes units 159 and 160, the second 239 and 240. A window over units 0 to 239
    // would end on half of the second face, so it stops after 238. The next would start at 160,
    // the low half of the first face, so it starts at 161.
    auto split = excerpts(std::string(159, 'a') + face + std::string(78, 'b') + face + std::string(100, 'c'));
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0], std::string(159, 'a') + face + std::string(78, 'b'));
    EXPECT_EQ(split[1], std::string(78, 'b') + face + std::string(100, 'c'));
}

// A heading opens a new section when the section before it has at least 80 units. After a shorter
// one it is joined to the text like any other line, which keeps very short sections from becoming
// excerpts of their own.
TEST(ContextIndex, StartsSectionsAtHeadingsAfterEightyUnits) {
    std::string shortText(79, 's'), longText(80, 'l');
    // 79 units are one too few, so the heading stays in the same section.
    EXPECT_EQ(excerpts(shortText + "\n## Next"), (std::vector<std::string>{shortText + " ## Next"}));
    // Up to three blanks may stand before the hashes. "## Next" is a section of 7 units, so the
    // heading after it does not open another.
    EXPECT_EQ(excerpts(longText + "\n   ## Next\n#\tTab"), (std::vector<std::string>{longText, "## Next # Tab"}))
        << "the tab heading follows a section shorter than 80 units";
    EXPECT_EQ(excerpts(longText + "\n#\tTab"), (std::vector<std::string>{longText, "# Tab"}));
    // None of these three lines is a heading: seven hashes are too many, the second has no blank
    // after the hash, and the third is indented by four blanks.
    EXPECT_EQ(excerpts(longText + "\n####### Seven\n#NoSpace\n    # Indented"),
              (std::vector<std::string>{longText + " ####### Seven #NoSpace # Indented"}));
}

TEST(ContextIndex, ExcerptIsTheFirstChunkWithMostWordsAsWritten) {
    // The phrase starts at unit 319, so the window from 160 holds both query words, while one from
    // 320 has already lost the first letter. The last sentence has "servidor" but not the other
    // word and must not win.
    std::string body = "Introdução geral. " + std::string(300, 'x') + " Configuração do Servidor e da rede. " +
                       std::string(300, 'y') + " servidor rede outra vez.";
    ContextIndex index;
    ContextIndex::Page result =
        index.search(std::vector<Item>{memory("long", "Long", body)}, "configuracao servidor", 0);
    ASSERT_EQ(result.items.size(), 1u);
    std::string excerpt = result.items[0].excerpt;
    // The query has neither accents nor capitals, yet the excerpt shows the text as it was
    // written, so folding must not reach what is shown.
    EXPECT_NE(excerpt.find("Configuração do Servidor"), std::string::npos) << excerpt;

    ContextIndex::Page none = index.search(std::vector<Item>{memory("long", "Long", body)}, "long", 0);
    EXPECT_EQ(none.items[0].excerpt.rfind("Introdução geral.", 0), 0u) << "no chunk holds the word: the first chunk";

    // A blank body has no chunks at all, so there is no first chunk to fall back on and the
    // excerpt stays empty.
    ContextIndex::Page empty = index.search(std::vector<Item>{memory("blank", "Blank", "")}, "", 0);
    EXPECT_EQ(empty.items[0].excerpt, "");
}

// Documents are kept under kind and name, and the version alone decides whether one is prepared
// again. Whoever changes a body must therefore change the version too, or searches go on answering
// from the old text.
TEST(ContextIndex, ReusesDocumentsWhileTheVersionHolds) {
    std::vector<Item> items = {memory("a", "A", "alpha"), memory("b", "B", "beta"), memory("c", "C", "gamma")};
    ContextIndex index;
    EXPECT_TRUE(index.docs().empty());
    index.search(items, "", 0);
    // Copied, since the same map is read again below after the index has changed.
    auto first = index.docs();
    ASSERT_EQ(first.size(), 3u);

    // A changed body under the same version is not prepared again: the old text still answers.
    items[1].body = "delta";
    EXPECT_EQ(index.search(items, "beta", 0).total, 1u);
    EXPECT_EQ(index.docs().at("memories/b"), first.at("memories/b"));

    items[1].version = "v2";
    items.pop_back();
    // One search does both: "b" has a new version and is prepared from the changed body, and "c"
    // is no longer among the items, so its document is dropped. "a" keeps the document it had.
    EXPECT_EQ(ids(index.search(items, "delta", 0)), std::vector<std::string>{"b"});
    const auto& second = index.docs();
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(second.at("memories/a"), first.at("memories/a"));
    EXPECT_NE(second.at("memories/b"), first.at("memories/b"));
    EXPECT_FALSE(second.contains("memories/c"));
}

// Links and backlinks are narrowed to memories among the searched items, leave out the item
// itself, and stop at three. The hub names six targets: itself and "gone" fall out, and s4 is the
// fourth of those left. Five memories point back at it, of which the first three are shown.
TEST(ContextIndex, MemoryResultsCarryLinksAndBacklinks) {
    std::vector<Item> items = {
        memory("hub", "Hub", "see [[hub]] [[s1]] [[gone]] [[s2]] [[s3]] [[s4]]",
               {"hub", "s1", "gone", "s2", "s3", "s4"}),
        memory("s1", "S1", "[[hub]]", {"hub"}),
        memory("s2", "S2", "[[hub]]", {"hub"}),
        memory("s3", "S3", "[[hub]]", {"hub"}),
        memory("s4", "S4", "[[hub]]", {"hub"}),
        memory("s5", "S5", "[[hub]]", {"hub"}),
    };
    ContextIndex index;
    ContextIndex::Page result = index.search(items, "hub", 0);
    ASSERT_EQ(ids(result)[0], "hub");
    // The description is left at its default: a memory's hit carries a title and links, a skill's
    // a description.
    ContextIndex::Hit expected;
    expected.kind = Kind::memories;
    expected.id = "hub";
    expected.version = "v1";
    expected.title = "Hub";
    expected.excerpt = "see [[hub]] [[s1]] [[gone]] [[s2]] [[s3]] [[s4]]";
    expected.modified = items[0].modified;
    expected.links = {"s1", "s2", "s3"};
    expected.backlinks = {"s1", "s2", "s3"};
    EXPECT_EQ(result.items[0], expected);

    ContextIndex::Hit s5 = index.search(items, "s5", 0).items[0];
    EXPECT_EQ(s5.links, std::vector<std::string>{"hub"});
    // The hub links to s1 through s4 but not to s5, so nothing points back here.
    EXPECT_TRUE(s5.backlinks.empty());

    // Without the hub among the searched items its name is no link.
    ContextIndex::Hit alone = index.search(std::vector<Item>{items[1]}, "", 0).items[0];
    EXPECT_TRUE(alone.links.empty());
    EXPECT_TRUE(alone.backlinks.empty());
}

TEST(ContextIndex, SkillResultsCarryADescriptionOnly) {
    // The face would be units 320 and 321, so a cut at 320 would split it. The description in the
    // hit therefore ends after the 319 letters before it.
    std::string description = std::string(319, 'd') + "\U0001F600" + "tail";
    Item tool = skill("tool", description, "# Usage\nRun the tool carefully.\n");
    ContextIndex index;
    ContextIndex::Page result = index.search(std::vector<Item>{tool}, "carefully", 0);
    ASSERT_EQ(result.items.size(), 1u);
    // Title, links and backlinks stay at their defaults, and the comparison covers them: a skill's
    // hit must leave them empty.
    ContextIndex::Hit expected;
    expected.kind = Kind::skills;
    expected.id = "tool";
    expected.version = "s1";
    expected.excerpt = "# Usage Run the tool carefully.";
    expected.modified = tool.modified;
    expected.description = std::string(319, 'd');
    EXPECT_EQ(result.items[0], expected);

    // The header is searched but not cut into chunks.
    EXPECT_EQ(index.search(std::vector<Item>{tool}, "name:", 0).total, 1u);
    // "tail" lies beyond the cut of the description shown in a hit, so scoring reads the whole
    // summary. A score of 3 is one label word; a header cut into chunks would have added 1.
    EXPECT_EQ(score(tool, "tail"), 3) << "the summary is the label";
}

// The readable skill comes first, so the failure strikes when part of the work may be done. The
// documents must be replaced all together or not at all.
TEST(ContextIndex, UnreadableSkillFailsTheSearchAndKeepsTheDocuments) {
    ContextIndex index;
    Item good = skill("good", "fine", "body");
    index.search(std::vector<Item>{good}, "", 0);
    auto before = index.docs();

    Item broken = skill("broken", "fine", "body");
    broken.body = "no header";
    EXPECT_THROW(index.search(std::vector<Item>{good, broken}, "", 0), Failure);
    EXPECT_EQ(index.docs(), before);
}

// Results of searchSnapshot must equal those of search over the same items. The second index is
// asked with plain items each time and serves as the reference.
TEST(ContextIndex, ASharedSnapshotAnswersAsItsItemsWouldAndFollowsANewOne) {
    std::vector<Item> items = {
        memory("hub", "Hub", "alpha [[s1]]", {"s1"}),
        memory("s1", "S1", "beta [[hub]]", {"hub"}),
        memory("s2", "S2", "alpha beta", {}),
    };
    // Every call copies the items into new objects, so two snapshots made here share no pointers
    // even where the items are equal. The random tests below cover snapshots that do share them.
    auto shared = [](const std::vector<Item>& from) {
        auto snapshot = std::make_shared<ItemSnapshot>();
        for (const Item& item : from) snapshot->push_back(std::make_shared<const Item>(item));
        return std::shared_ptr<const ItemSnapshot>(std::move(snapshot));
    };
    std::shared_ptr<const ItemSnapshot> first = shared(items);
    ContextIndex index, plain;
    // The same snapshot again reuses its documents and backlinks; each query is still matched on its own.
    for (const char* query : {"alpha", "beta", "", "alpha beta", "hub", "absent"})
        EXPECT_EQ(index.searchSnapshot(first, query, 0), plain.search(items, query, 0)) << query;
    // A refused query in between must not spoil what the index holds for this snapshot, which the
    // next line asks for again.
    EXPECT_THROW(index.searchSnapshot(first, std::string(257, 'a'), 0), Failure);
    EXPECT_EQ(index.searchSnapshot(first, "alpha", 0), plain.search(items, "alpha", 0));

    items[2] = memory("s2", "S2", "gamma [[hub]]", {"hub"}, "v2");
    // The hub still names s1, which is now gone. Its links have to be worked out anew although its
    // own version did not change.
    items.erase(items.begin() + 1);
    std::shared_ptr<const ItemSnapshot> second = shared(items);
    for (const char* query : {"alpha", "gamma", "hub", "beta"})
        EXPECT_EQ(index.searchSnapshot(second, query, 0), plain.search(items, query, 0)) << query;
    EXPECT_FALSE(index.docs().contains("memories/s1"));

    // Between snapshots, a search over plain items; then the documents are again exactly the snapshot's.
    index.search(std::vector<Item>{memory("other", "O", "omega")}, "omega", 0);
    std::shared_ptr<const ItemSnapshot> third = shared(items);
    EXPECT_EQ(index.searchSnapshot(third, "gamma", 0), plain.search(items, "gamma", 0));
    EXPECT_EQ(index.docs().size(), items.size());
    EXPECT_FALSE(index.docs().contains("memories/other"));
    // Going back to an older snapshot must answer from that one; the word of the plain search in
    // between must not come through.
    EXPECT_EQ(index.searchSnapshot(second, "omega", 0).total, 0u);
}

TEST(ContextIndex, MatchesEveryWordThatOccursInTheTextAndNoOther) {
    // The filter in front of the scan may only spare texts that cannot hold the word.
    std::mt19937 random(5);
    const std::vector<std::string> pieces = {"a", "b", "ab", "ç", "ã", "é", "日本", "x", " ", "-", "\t"};
    auto some = [&](std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) out += pieces[random() % pieces.size()];
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        Item item = memory("m", some(3), some(200));
        ContextIndex::Document document = ContextIndex::Document::prepare(item);
        for (int probe = 0; probe < 20; ++probe) {
            std::string word;
            // Even probes cut a piece out of the document's own text, so most of them should
            // match; odd ones are made up. The size check keeps the divisor above zero, and with
            // at most 7 bytes from a start below size - 8 the piece lies inside the text.
            if (probe % 2 == 0 && document.full.size() > 8) {
                std::size_t from = random() % (document.full.size() - 8);
                // Cut by bytes, so a probe can begin or end in the middle of a character such as
                // "ç". The match has to agree with a plain byte search there too.
                word = document.full.substr(from, 1 + random() % 7);
            } else {
                word = some(1 + random() % 4);
            }
            std::vector<std::string> words = ContextIndex::words(word);
            // A probe of blanks leaves no words, and an empty query matches everything, so it
            // would say nothing about the filter.
            if (words.empty()) continue;
            bool expected = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
                return document.full.find(w) != std::string::npos;
            });
            EXPECT_EQ(document.match(item.name, words).has_value(), expected) << "word " << word;
        }
    }
}

// One index lives through 119 rounds and takes over what it can from the round before, while a new
// one starts from nothing each time. Any difference means that something was kept which should
// have been worked out again.
TEST(ContextIndex, SnapshotsThatShareMostItemsAnswerAsAFreshIndexWould) {
    std::mt19937 random(9);
    const std::vector<std::string> words = {"alpha", "beta", "gamma", "delta", "[[m1]]", "[[m2]]"};
    auto text = [&] {
        std::string out;
        for (int i = 0; i < 4; ++i) out += words[random() % words.size()] + " ";
        return out;
    };
    // The round goes into the version, so a name that is replaced, or removed and added again,
    // never comes back with a version it had before. The links are gathered from the body, so the
    // two agree.
    auto fresh = [&](const std::string& name, int version) {
        std::string body = text();
        std::vector<std::string> links;
        for (const char* target : {"m1", "m2"})
            if (body.find(std::string("[[") + target + "]]") != std::string::npos) links.push_back(target);
        return std::make_shared<const Item>(memory(name, text(), body, links, "v" + std::to_string(version)));
    };
    ItemSnapshot shared;
    for (int i = 0; i < 6; ++i) shared.push_back(fresh("m" + std::to_string(i), 0));
    ContextIndex index;
    for (int round = 1; round < 120; ++round) {
        // One item changed, one gone or one added; the rest shared as the cache shares them.
        std::size_t at = random() % shared.size();
        switch (random() % 3) {
        case 0: shared[at] = fresh(shared[at]->name, round); break;
        case 1:
            // At least one item stays, as the next round takes a remainder by the size.
            if (shared.size() > 1) shared.erase(shared.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        // The name may already be there, so this walk also meets two items under one name. For
        // that reason the keys alone are compared below; the next test keeps names unique and
        // compares the documents themselves.
        default: shared.push_back(fresh("m" + std::to_string(random() % 9), round)); break;
        }
        // Copies the pointers, not the items: whatever did not change is the same object in the
        // old and the new snapshot.
        auto snapshot = std::make_shared<const ItemSnapshot>(shared);
        std::vector<Item> plain;
        for (const auto& item : shared) plain.push_back(*item);
        const std::string query = words[random() % words.size()];
        ContextIndex cold;
        ASSERT_EQ(index.searchSnapshot(snapshot, query, 0), cold.search(plain, query, 0)) << "round " << round;
        std::vector<std::string> keys, expected;
        for (const auto& [key, document] : index.docs()) keys.push_back(key);
        for (const auto& [key, document] : cold.docs()) expected.push_back(key);
        // Sorted so that the comparison does not rest on the order in which the map is walked.
        std::sort(keys.begin(), keys.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(keys, expected) << "round " << round;
    }
}

// Mixes new snapshots, plain searches, refused queries and repeats of the last snapshot on one
// index. Changes to the items go on in every round, so a new snapshot may differ from the last one
// by several steps and not just one.
TEST(ContextIndex, SnapshotsMixedWithPlainSearchesAndFailuresKeepTheDocumentsAFreshIndexWould) {
    std::mt19937 random(21);
    const std::vector<std::string> words = {"alpha", "beta", "gamma", "[[m1]]"};
    auto fresh = [&](const std::string& name, int version) {
        std::string body = words[random() % words.size()] + " " + words[random() % words.size()];
        std::vector<std::string> links;
        if (body.find("[[m1]]") != std::string::npos) links.push_back("m1");
        return std::make_shared<const Item>(
            memory(name, words[random() % words.size()], body, links, "v" + std::to_string(version)));
    };
    ItemSnapshot shared;
    for (int i = 0; i < 5; ++i) shared.push_back(fresh("m" + std::to_string(i), 0));
    // Empty until the first snapshot search. Up to then, the rounds that would use it again fall
    // through to making a new one.
    std::shared_ptr<const ItemSnapshot> last;
    ContextIndex index;
    for (int round = 1; round < 400; ++round) {
        std::size_t at = random() % shared.size();
        switch (random() % 4) {
        case 0: shared[at] = fresh(shared[at]->name, round); break;
        case 1:
            if (shared.size() > 1) shared.erase(shared.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        case 2: {
            std::string name = "m" + std::to_string(random() % 9);
            // Names stay unique here, so each key stands for one item and the documents can be
            // compared one by one.
            if (std::none_of(shared.begin(), shared.end(), [&](const auto& item) { return item->name == name; }))
                shared.insert(shared.begin() + static_cast<std::ptrdiff_t>(at), fresh(name, round));
            break;
        }
        default: break;
        }
        std::vector<Item> plain;
        for (const auto& item : shared) plain.push_back(*item);
        const std::string query = words[random() % words.size()];
        ContextIndex cold;
        const ContextIndex::Page expected = cold.search(plain, query, 0);
        const int how = static_cast<int>(random() % 5);
        if (how == 0) {
            ASSERT_EQ(index.search(plain, query, 0), expected) << "round " << round;
        } else if (how == 1 && last) {
            EXPECT_THROW(index.searchSnapshot(last, std::string(257, 'a'), 0), Failure);
            // The refused query left the documents of an earlier round in place while the items
            // may have changed since, so the comparison at the end of the loop does not apply.
            continue;
        } else if (how == 2 && last) {
            // The last snapshot again, as the cache gives it when nothing changed.
            std::vector<Item> before;
            for (const auto& item : *last) before.push_back(*item);
            ContextIndex again;
            ASSERT_EQ(index.searchSnapshot(last, query, 0), again.search(before, query, 0)) << "round " << round;
            // The index now holds the documents of the last snapshot, which may be older than the
            // items that the cold index was given, so this round ends here too.
            continue;
        } else {
            last = std::make_shared<const ItemSnapshot>(shared);
            ASSERT_EQ(index.searchSnapshot(last, query, 0), expected) << "round " << round;
        }
        // Equal sizes, together with each key of the cold index being found, make the two sets of
        // keys the same.
        ASSERT_EQ(index.docs().size(), cold.docs().size()) << "round " << round;
        for (const auto& [key, document] : cold.docs()) {
            auto found = index.docs().find(key);
            ASSERT_NE(found, index.docs().end()) << key << ", round " << round;
            // Compares contents through the pointers, since each index prepared its own documents.
            ASSERT_EQ(*found->second, *document) << key << ", round " << round;
        }
    }
}
