#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbay::app {

// One stretch of a Markdown text's inline content with the formatting it carries.
struct InlineRun {
  std::string text;  // UTF-8
  bool emphasis = false;
  bool strong = false;
  bool code = false;
  bool strikethrough = false;
  std::string link = {};  // the destination as written, empty outside links

  bool operator==(const InlineRun&) const = default;
};

// One drawn block: the text of one leaf block element and what its chain of enclosing elements
// makes of it.
struct Block {
  int id = 0;                   // pre-order number of the leaf element, unique within one parse
  std::vector<InlineRun> text;  // the block's text with its inline formatting
  std::optional<int> heading;   // level when inside a heading
  bool code = false;
  bool quote = false;
  bool divider = false;
  int depth = 0;       // list items around the text
  std::string marker;  // "", "<ordinal>." or "•"

  std::string plainText() const;

  bool operator==(const Block&) const = default;
};

}  // namespace quillbay::app
