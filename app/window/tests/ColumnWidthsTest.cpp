#include "app/window/ColumnWidths.h"

#include <gtest/gtest.h>

namespace quillbay::app {

TEST(ColumnWidths, LibrarySplitFollowsTheDetailAreaWidth) {
  struct Case {
    int width;
    ColumnRange list;
    int detailMinimum;
    int detailMaximum;
  };
  const Case cases[] = {
      {956, {262, 302, 410}, 390, 693},  // wide: the list may grow to its cap
      {700, {262, 302, 309}, 390, 437},  // the detail's minimum caps the list
      {600, {262, 262, 262}, 390, 390},  // the window's minimum: both held at their minimum
      {2000, {262, 302, 410}, 390, 1737},
      {400, {262, 262, 262}, 390, 390},  // narrower than both minimums: the minimums stand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const LibrarySplit split = librarySplit(c.width);
    EXPECT_EQ(split.list, c.list);
    EXPECT_EQ(split.detail.minimum, c.detailMinimum);
    EXPECT_EQ(split.detail.maximum, c.detailMaximum);
  }
}

TEST(ColumnWidths, TheDividerStaysInsideBothRanges) {
  const LibrarySplit wide = librarySplit(956);
  EXPECT_EQ(listWidthWithin(wide, 956, 302), 302);
  EXPECT_EQ(listWidthWithin(wide, 956, 500), 410);  // dragged past the cap
  EXPECT_EQ(listWidthWithin(wide, 956, 100), 262);
  // After the window narrows, a list dragged wide gives way to the detail's minimum.
  const LibrarySplit narrow = librarySplit(700);
  EXPECT_EQ(listWidthWithin(narrow, 700, 410), 309);
  EXPECT_EQ(listWidthWithin(librarySplit(600), 600, 410), 262);
}

TEST(ColumnWidths, SidebarRange) { EXPECT_EQ(sidebarWidths, (ColumnRange{216, 224, 276})); }

}  // namespace quillbay::app
