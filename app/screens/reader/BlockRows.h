#pragma once

#include "app/screens/reader/Block.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillbay::app {

// One drawn row of a block. Laying out one label holding a whole long paragraph takes seconds
// (a 1 MB paragraph took about 2 s), so a block whose text is longer than a row should hold is
// drawn as several rows, each a stretch of its text cut after a line break or a space.
struct BlockRow {
  static constexpr std::size_t whole = std::string::npos;

  std::size_t block = 0;  // index among the blocks
  std::size_t begin = 0;  // byte range of the block's plain text; `whole` as end for all of it
  std::size_t end = whole;
  bool continued = false;  // not the block's first row: no marker and no space above
  bool last = true;        // the block's last row

  bool operator==(const BlockRow&) const = default;
};

// The rows of `blocks` in order. A block with more than 2 × `size` bytes of text, a code block
// included, is cut into stretches of `size` to 2 × `size` bytes: after a line break (which is
// dropped), else after the last space, else at a character boundary. Dividers stay whole.
std::vector<BlockRow> blockRows(const std::vector<Block>& blocks, std::size_t size = 1200);

// The runs of `text` covering bytes [begin, end) of its plain text, formatting kept.
std::vector<InlineRun> sliceRuns(const std::vector<InlineRun>& text, std::size_t begin, std::size_t end);

}  // namespace quillbay::app
