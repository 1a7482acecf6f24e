#pragma once

#include "app/screens/reader/Block.h"

#include <mutex>
#include <string_view>
#include <vector>

namespace quillbay::app {

// CommonMark with the table and strikethrough extensions, mapped to drawn blocks. Pure and safe on
// any thread: cmark-gfm's two global hazards (extension registration, and the table of special
// characters each parse toggles) are kept behind a once-flag and a mutex.
//
// Each leaf block element (paragraph, heading, code block, HTML block, thematic break, table
// cell) gives one block; its ancestors, innermost first, decide the heading level, the quote and
// code flags, the list depth and the marker. HTML is kept as literal text, an image shows its alt
// text, a soft break is a space. Empty when nothing in the text yields a leaf.
std::vector<Block> parseMarkdown(std::string_view source);

// Every cmark-gfm parse in the process must hold this.
std::mutex& cmarkParseMutex();

}  // namespace quillbay::app
