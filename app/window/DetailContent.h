#pragma once

namespace quillbay::app {

// What the detail column of a library page shows, decided from the window's state alone. Pure.
enum class DetailContent {
  itemPage,      // the selected item's page
  nothing,       // before the first reload ends, or while a reload runs over an empty list
  selectPrompt,  // "Selecione um item"
  noResults,     // "Nenhum resultado", with "Limpar busca"
  kindEmpty,     // the kind has no item at all: its empty state
};

struct DetailInputs {
  bool hasSelected = false;  // `selected` is an item
  bool initialized = false;
  bool loading = false;
  bool itemsEmpty = true;  // all kinds
  bool visibleEmpty = true;
  bool filterEmpty = true;
};

DetailContent detailContent(const DetailInputs& in);

}  // namespace quillbay::app
