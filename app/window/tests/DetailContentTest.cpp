/*
 * Checks the precedence by which detailContent picks what the detail column shows, with one row of
 * six flags and the expected answer per situation.
 */
#include "app/window/DetailContent.h"

#include <gtest/gtest.h>

namespace quillbay::app {

// Several flags are set at once in most rows, so a row fails if two decisions swap places. No
// visible item with a non-empty filter gives noResults; the same flags with filterEmpty true give
// kindEmpty.
TEST(DetailContent, DecidedInOrder) {
  struct Case {
    const char* what;
    DetailInputs in;
    DetailContent expected;
  };
  // Fields: hasSelected, initialized, loading, itemsEmpty, visibleEmpty, filterEmpty.
  const Case cases[] = {
      {"a selection wins over everything", {true, false, true, false, false, false}, DetailContent::itemPage},
      {"first reload held, empty library", {false, false, true, true, true, true}, DetailContent::nothing},
      {"first reload held, items already there", {false, false, false, false, false, true}, DetailContent::nothing},
      {"reloading an empty list", {false, true, true, true, true, true}, DetailContent::nothing},
      {"reloading with items shows the prompt", {false, true, true, false, false, true}, DetailContent::selectPrompt},
      {"visible items, none selected", {false, true, false, false, false, false}, DetailContent::selectPrompt},
      {"a search matching nothing", {false, true, false, false, true, false}, DetailContent::noResults},
      {"an empty kind in a non-empty library", {false, true, false, false, true, true}, DetailContent::kindEmpty},
      {"an empty library", {false, true, false, true, true, true}, DetailContent::kindEmpty},
      {"reloading over other kinds' items, this kind empty",
       {false, true, true, false, true, true},
       DetailContent::kindEmpty},
  };
  for (const Case& c : cases) {
    // Puts the row's sentence into a failure, since the expectation below is shared by the whole
    // table.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(detailContent(c.in), c.expected);
  }
}

}  // namespace quillbay::app
