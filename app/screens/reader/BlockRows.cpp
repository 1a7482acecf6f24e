/*
 * Splits long blocks into rows of bounded size and cuts the matching formatted runs out of a
 * block. blockRows yields byte ranges into a block's plain text, and sliceRuns turns such a range
 * back into runs.
 */
#include "app/screens/reader/BlockRows.h"

#include <algorithm>

namespace quillbay::app {

namespace {

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the stretch from `start` ends, and where the next one begins.
std::pair<std::size_t, std::size_t> cutAfter(const std::string& text, std::size_t start, std::size_t size) {
  // The caller has more than 2 × size bytes left after start, so limit is a valid index. With size
  // 4, "aaaa bbbb cccc" is cut after its first space, giving "aaaa " and a next start of 5.
  std::size_t limit = start + 2 * size;
  std::size_t lineBreak = text.find('\n', start + size);
  if (lineBreak != std::string::npos && lineBreak < limit) return {lineBreak, lineBreak + 1};
  std::size_t space = text.rfind(' ', limit - 1);
  if (space != std::string::npos && space > start) return {space + 1, space + 1};
  std::size_t cut = limit;
  while (cut > start + 1 && continuationByte(text[cut])) --cut;
  return {cut, cut};
}

}  // namespace

std::vector<BlockRow> blockRows(const std::vector<Block>& blocks, std::size_t size) {
  std::vector<BlockRow> rows;
  rows.reserve(blocks.size());
  // With a size of 0 a cut could end where it started, and the loop below would never finish.
  size = std::max<std::size_t>(size, 1);
  for (std::size_t index = 0; index < blocks.size(); ++index) {
    const Block& block = blocks[index];
    std::size_t length = 0;
    for (const InlineRun& run : block.text) length += run.text.size();
    if (block.divider || length <= 2 * size) {
      rows.push_back(BlockRow{index});
      continue;
    }
    std::string text = block.plainText();
    std::size_t start = 0;
    bool continued = false;
    while (length - start > 2 * size) {
      auto [end, next] = cutAfter(text, start, size);
      rows.push_back(BlockRow{index, start, end, continued, false});
      start = next;
      continued = true;
    }
    rows.push_back(BlockRow{index, start, length, continued});
  }
  return rows;
}

// For the runs "ab" and "cde", the range [1, 4) gives "b" and "cd". An end past the text, such as
// BlockRow::whole, takes everything from begin.
std::vector<InlineRun> sliceRuns(const std::vector<InlineRun>& text, std::size_t begin, std::size_t end) {
  std::vector<InlineRun> slice;
  std::size_t offset = 0;
  for (const InlineRun& run : text) {
    std::size_t runEnd = offset + run.text.size();
    std::size_t from = std::max(begin, offset), to = std::min(end, runEnd);
    if (from < to) {
      InlineRun part = run;
      part.text = run.text.substr(from - offset, to - from);
      slice.push_back(std::move(part));
    }
    offset = runEnd;
    if (offset >= end) break;
  }
  return slice;
}

}  // namespace quillbay::app
