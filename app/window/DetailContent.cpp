#include "app/window/DetailContent.h"

namespace quillbay::app {

DetailContent detailContent(const DetailInputs& in) {
  // Comes first, so a selected item keeps its page even during a reload.
  if (in.hasSelected) return DetailContent::itemPage;
  if (!in.initialized) return DetailContent::nothing;
  if (in.loading && in.itemsEmpty) return DetailContent::nothing;
  if (!in.visibleEmpty) return DetailContent::selectPrompt;
  if (!in.filterEmpty) return DetailContent::noResults;
  return DetailContent::kindEmpty;
}

}  // namespace quillbay::app
