/*
 * Checks the path from Markdown source to blocks, from blocks to drawn rows, and the test that
 * decides which links open. Block structure is compared through one-line descriptions, so a table
 * of cases can state whole documents, while inline formatting is compared run by run. The row test
 * rebuilds each long block's text from its slices to show that cutting loses nothing but the line
 * breaks it cuts at.
 */
#include "app/screens/reader/MarkdownParser.h"
#include "app/screens/reader/BlockRows.h"
#include "app/screens/reader/LinkPolicy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace quillbay::app {

namespace {

// One line per block: flags, depth and marker, then the plain text in quotes.
std::string describe(const Block& block) {
  std::string line;
  if (block.heading) line += "h" + std::to_string(*block.heading) + " ";
  if (block.code) line += "code ";
  if (block.quote) line += "quote ";
  if (block.divider) line += "divider ";
  // The marker is printed even when empty, so "d1 [] 'second'" tells a further paragraph of an
  // item from one that starts it.
  if (block.depth > 0) line += "d" + std::to_string(block.depth) + " [" + block.marker + "] ";
  return line + "'" + block.plainText() + "'";
}

std::vector<std::string> describe(std::string_view source) {
  std::vector<std::string> lines;
  for (const Block& block : parseMarkdown(source)) lines.push_back(describe(block));
  return lines;
}

struct Case {
  const char* name;
  const char* source;
  std::vector<std::string> blocks;
};

// A marker belongs to the first block drawn for its item. In "1. first" followed by an indented
// "second", both have depth 1 but the second has an empty marker; in "- - a" the outer item has no
// block of its own, so one block at depth 2 is all that appears.
TEST(MarkdownParser, MapsEachLeafAndItsChainToOneBlock) {
  const Case cases[] = {
      {"empty text", "", {}},
      {"a link reference definition alone", "[ref]: https://example.com\n", {}},
      {"heading levels", "# One\n\n### Three\n", {"h1 'One'", "h3 'Three'"}},
      {"ordered list", "1. one\n2. two\n", {"d1 [1.] 'one'", "d1 [2.] 'two'"}},
      {"ordered list keeps its start", "3. three\n4. four\n", {"d1 [3.] 'three'", "d1 [4.] 'four'"}},
      {"unordered list", "- a\n- b\n", {"d1 [•] 'a'", "d1 [•] 'b'"}},
      {"nested unordered lists", "- a\n  - b\n", {"d1 [•] 'a'", "d2 [•] 'b'"}},
      {"ordered inside unordered", "- a\n\n  1. x\n  2. y\n", {"d1 [•] 'a'", "d2 [1.] 'x'", "d2 [2.] 'y'"}},
      {"unordered inside ordered", "1. a\n   - b\n", {"d1 [1.] 'a'", "d2 [•] 'b'"}},
      {"list item of two paragraphs", "1. first\n\n   second\n", {"d1 [1.] 'first'", "d1 [] 'second'"}},
      {"text after a nested list", "- a\n\n  - b\n\n  c\n", {"d1 [•] 'a'", "d2 [•] 'b'", "d1 [] 'c'"}},
      {"an outer item reached only through an inner one", "- - a\n", {"d2 [•] 'a'"}},
      {"divider between paragraphs", "a\n\n***\n\nb\n", {"'a'", "divider ''", "'b'"}},
      {"quotation", "> quoted *text*\n", {"quote 'quoted text'"}},
      {"list in a quotation", "> - a\n", {"quote d1 [•] 'a'"}},
      {"fenced code", "```sh\nmake\n  test\n```\n", {"code 'make\n  test\n'"}},
      {"code in a list item", "- a\n\n      code\n", {"d1 [•] 'a'", "code d1 [] 'code\n'"}},
      {"an empty fenced code block", "```\n```\n", {}},
      {"an empty code block leaves the marker to what follows", "- >~~~\n\tp\n", {"d1 [•] 'p'"}},
      {"an empty code block between paragraphs", "a\n\n~~~sh\n~~~\n\nb\n", {"'a'", "'b'"}},
      {"soft and hard breaks", "a\nb  \nc\n", {"'a b\nc'"}},
      {"HTML stays literal text", "<div>x</div>\n\na <b>c</b>\n", {"'<div>x</div>'", "'a <b>c</b>'"}},
      {"an image is its alt text", "![the *alt*](pic.png)\n", {"'the alt'"}},
      {"table cells are plain blocks", "| a | b |\n|---|---|\n| 1 | 2 |\n", {"'a'", "'b'", "'1'", "'2'"}},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.source), c.blocks) << c.name;
}

TEST(MarkdownParser, KeepsInlineFormattingAsRuns) {
  std::vector<Block> blocks = parseMarkdown("*e* **s** `c` [l](https://x.org) ~~d~~ ~~~~\n");
  ASSERT_EQ(blocks.size(), 1u);
  // The fields after the text are, in order, emphasis, strong, code, strikethrough and link. The
  // closing "~~~~" encloses nothing, so it stays literal and shares a run with the space before
  // it.
  std::vector<InlineRun> expected = {
      {"e", true},
      {" "},
      {"s", false, true},
      {" "},
      {"c", false, false, true},
      {" "},
      {"l", false, false, false, false, "https://x.org"},
      {" "},
      {"d", false, false, false, true},
      {" ~~~~"},
  };
  EXPECT_EQ(blocks[0].text, expected);
}

TEST(MarkdownParser, NumbersElementsUniquelyWithinOneParse) {
  std::vector<Block> blocks = parseMarkdown("# a\n\n- b\n\n  c\n\n> d\n\n---\n\n```\ne\n```\n");
  std::set<int> ids;
  for (const Block& block : blocks) ids.insert(block.id);
  // The fixed count comes with the set comparison because an empty parse would also have as many
  // ids as blocks. The six are a, b, c, d, the divider and e.
  EXPECT_EQ(blocks.size(), 6u);
  EXPECT_EQ(ids.size(), blocks.size());
}

TEST(MarkdownParser, ParsesTheSameOnManyThreadsAtOnce) {
  // Tables and strikethrough are the extensions that touch cmark-gfm's shared character table.
  std::string source;
  for (int i = 0; i < 200; ++i) source += "| a | ~~b~~ |\n|---|---|\n| *1* | 2 |\n\n- item ~~x~~\n\n";
  std::vector<Block> expected = parseMarkdown(source);
  // Sized before the threads start, so the references they hold stay valid and each thread writes
  // only its own element. The results are read after every join.
  std::vector<std::vector<Block>> results(8);
  std::vector<std::thread> threads;
  for (auto& result : results)
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) result = parseMarkdown(source);
    });
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

// The block's text again from its rows, each dropped line break put back.
std::string rejoined(const Block& block, const std::vector<BlockRow>& rows) {
  std::string text;
  std::size_t at = 0;
  for (const BlockRow& row : rows) {
    // A gap between rows is text that neither holds. For "ab\ncd" cut into 0 to 2 and 3 to 5, the
    // byte at 2 is put back here. Nothing is added after the last row, so text lost at the end
    // makes the comparison fail.
    if (row.begin > at) text += block.plainText().substr(at, row.begin - at);
    for (const InlineRun& run : sliceRuns(block.text, row.begin, row.end)) text += run.text;
    at = row.end;
  }
  return text;
}

// The source gives four blocks: a short item, the long paragraph, a divider and the code. The
// paragraph mixes spaced words, a hard break, 5002 bytes of two-byte letters and 3000 of "y", so
// that each kind of cut is needed.
TEST(BlockRows, CutsALongParagraphAfterBreaksAndSpacesKeepingItsFormatting) {
  std::string paragraph;
  for (int i = 0; paragraph.size() < 100'000; ++i) paragraph += i % 7 == 0 ? "**forte** " : "palavra ";
  paragraph += "fim  \nlinha x";
  for (int i = 0; i < 2501; ++i) paragraph += "ç";  // two bytes each, no space
  paragraph += std::string(3000, 'y');
  std::string code;
  for (int line = 0; line < 500; ++line) code += "echo linha " + std::to_string(line) + "\n";
  std::vector<Block> blocks = parseMarkdown("- curto\n- " + paragraph + "\n\n---\n\n```\n" + code + "```\n");
  ASSERT_EQ(blocks.size(), 4u);
  std::vector<BlockRow> rows = blockRows(blocks, 1000);
  ASSERT_GT(rows.size(), 50u);
  EXPECT_EQ(rows.front(), (BlockRow{0}));

  // A long code block is cut at its line breaks only.
  auto firstCode = std::find_if(rows.begin(), rows.end(), [](const BlockRow& row) { return row.block == 3; });
  std::vector<BlockRow> codeRows(firstCode, rows.end());
  ASSERT_GT(codeRows.size(), 3u);
  EXPECT_EQ(rejoined(blocks[3], codeRows), blocks[3].plainText());
  for (std::size_t i = 0; i + 1 < codeRows.size(); ++i) {
    // A code row ends on the line break itself, which belongs to neither that row nor the next.
    EXPECT_EQ(blocks[3].plainText()[codeRows[i].end], '\n') << i;
    EXPECT_FALSE(codeRows[i].last) << i;
  }
  EXPECT_TRUE(codeRows.back().last);
  EXPECT_EQ(*(firstCode - 1), (BlockRow{2})) << "a divider stays whole";

  // Leaves out the short item at the front and the divider just before the code, so only the long
  // paragraph's rows remain.
  std::vector<BlockRow> cut(rows.begin() + 1, firstCode - 1);
  const Block& long_ = blocks[1];
  EXPECT_EQ(rejoined(long_, cut), long_.plainText());
  EXPECT_FALSE(cut.front().continued);
  std::string plain = long_.plainText();
  for (std::size_t i = 0; i < cut.size(); ++i) {
    const BlockRow& row = cut[i];
    EXPECT_EQ(row.block, 1u);
    EXPECT_EQ(row.continued, i > 0);
    // Rows were asked for at 1000 bytes, but one may run on to twice that in search of a good
    // place to cut.
    EXPECT_LE(row.end - row.begin, 2000u);
    if (i + 1 < cut.size()) {
      // After a space, in place of a line break, or (in the runs without spaces) between characters.
      char last = plain[row.end - 1];
      bool atBreak = plain[row.end] == '\n' && cut[i + 1].begin == row.end + 1;
      bool unspaced = static_cast<unsigned char>(last) >= 0x80 || last == 'y';
      EXPECT_TRUE(last == ' ' || atBreak || unspaced) << i << ": " << int(last);
      // Continuation bytes in UTF-8 have the top bits 10. "ç" is C3 A7, so a cut between its bytes
      // would make the next row start at A7, and A7 & C0 is 80.
      EXPECT_NE(static_cast<unsigned char>(plain[row.end]) & 0xC0, 0x80u) << i;
    }
  }
  // Strong emphasis survives the cuts.
  bool strong = false;
  for (const BlockRow& row : cut)
    for (const InlineRun& run : sliceRuns(long_.text, row.begin, row.end))
      strong = strong || (run.strong && run.text == "forte");
  EXPECT_TRUE(strong);
}

// The scheme is matched without regard to case and must be complete: "https" alone, a bare host
// name and the empty string all stay closed.
TEST(LinkPolicy, OpensOnlyWebAddresses) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com", true},
      {"http://example.com/a", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"Http://x", true},
      {"mailto:a@example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.com", false},
      {"/relative/path", false},
      {"", false},
      {"https", false},
      {"ftp://x", false},
  };
  for (auto [address, opens] : cases) EXPECT_EQ(opensInBrowser(address), opens) << address;
}

}  // namespace

}  // namespace quillbay::app
