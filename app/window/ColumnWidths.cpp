#include "app/window/ColumnWidths.h"

#include <algorithm>

namespace quillbay::app {

namespace {
constexpr int divider = 1;
constexpr int listMinimum = 262;
constexpr int listIdeal = 302;
constexpr int listCap = 410;
constexpr int detailMinimum = 390;
}  // namespace

LibrarySplit librarySplit(int width) {
  const int w = width - divider;
  // For a width of 801, w is 800 and the list may reach 410. For 601, w - 390 is 210, below the
  // list's minimum, so its range closes to 262.
  const int listMaximum = std::min(std::max(w - detailMinimum, listMinimum), listCap);
  // Kept at or above the minimum, as std::clamp below requires.
  const int detailMaximum = std::max(detailMinimum, w - listMinimum);
  LibrarySplit split;
  split.list = {listMinimum, std::min(listMaximum, listIdeal), listMaximum};
  split.detail = {detailMinimum, std::clamp(w - split.list.ideal, detailMinimum, detailMaximum), detailMaximum};
  return split;
}

int listWidthWithin(const LibrarySplit& split, int width, int wanted) {
  const int w = width - divider;
  int list = std::clamp(wanted, split.list.minimum, split.list.maximum);
  // The detail's minimum wins over the list's wish; the list's own minimum wins over both.
  if (w - list < split.detail.minimum) list = std::max(split.list.minimum, w - split.detail.minimum);
  return list;
}

}  // namespace quillbay::app
