#include "app/screens/reader/Block.h"

std::string Block::plainText() const {
  std::string plain;
  for (const InlineRun& run : text) plain += run.text;
  return plain;
}
