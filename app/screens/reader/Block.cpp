/*
 * Joins the text of a block's runs in order, without their formatting.
 */
#include "app/screens/reader/Block.h"

namespace quillbay::app {

std::string Block::plainText() const {
  std::string plain;
  for (const InlineRun& run : text) plain += run.text;
  return plain;
}

}  // namespace quillbay::app
