#include "app/window/DetailColumn.h"

#include "app/window/KindEmptyState.h"
#include "app/window/UnavailableNotice.h"

#include <QPushButton>
#include <QStackedLayout>

namespace quillbay::app {

DetailColumn::DetailColumn(bool reduced, QWidget* parent) : QWidget(parent), reduced_(reduced) {
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  blank_ = new QWidget(this);
  prompt_ = new UnavailableNotice("sidebar.left", "Selecione um item", {}, {}, this);
  noResults_ = new UnavailableNotice("magnifyingglass", "Nenhum resultado",
                                     "Tente outro título, identificador ou trecho do texto.", "Limpar busca", this);
  connect(noResults_, &UnavailableNotice::triggered, this, &DetailColumn::clearSearchRequested);
  stack_->addWidget(blank_);
  stack_->addWidget(prompt_);
  stack_->addWidget(noResults_);
  stack_->setCurrentWidget(blank_);
}

void DetailColumn::dropItemPage() {
  // page_ is a QPointer: a page destroyed elsewhere reads as null here, and only the id is left to
  // clear.
  if (page_) {
    stack_->removeWidget(page_);
    page_->hide();
    page_->deleteLater();
  }
  page_ = nullptr;
  pageId_.clear();
}

// The id and build matter only for the item page, the kind and loading only for the empty state.
void DetailColumn::show(DetailContent content, quillbay::Kind kind, bool loading, const QString& id,
                        const std::function<QWidget*()>& build) {
  content_ = content;
  // Showing anything else discards the item page, so coming back to the same item builds a new one
  // without its earlier state.
  if (content != DetailContent::itemPage) dropItemPage();
  switch (content) {
    case DetailContent::itemPage:
      if (!page_ || pageId_ != id) {
        dropItemPage();
        page_ = build ? build() : nullptr;
        // With no build function, or one that returns null, an empty widget takes the page's
        // place, so the stack has something to show.
        if (!page_) page_ = new QWidget(this);
        pageId_ = id;
        stack_->addWidget(page_);
      }
      stack_->setCurrentWidget(page_);
      break;
    case DetailContent::nothing: stack_->setCurrentWidget(blank_); break;
    case DetailContent::selectPrompt: stack_->setCurrentWidget(prompt_); break;
    case DetailContent::noResults: stack_->setCurrentWidget(noResults_); break;
    case DetailContent::kindEmpty:
      // An empty state is made for one kind, so another kind replaces it; for the same kind only
      // the loading state is updated below.
      if (!empty_ || emptyKind_ != kind) {
        if (empty_) {
          stack_->removeWidget(empty_);
          empty_->hide();
          empty_->deleteLater();
        }
        empty_ = new KindEmptyState(kind, reduced_, this);
        emptyKind_ = kind;
        // Connected anew for each instance, as the earlier one's connections end with it.
        connect(empty_, &KindEmptyState::addRequested, this, &DetailColumn::addRequested);
        connect(empty_, &KindEmptyState::importRequested, this, &DetailColumn::importRequested);
        connect(empty_, &KindEmptyState::createRequested, this, &DetailColumn::createRequested);
        connect(empty_, &KindEmptyState::agentsRequested, this, &DetailColumn::agentsRequested);
        stack_->addWidget(empty_);
      }
      empty_->setLoading(loading);
      stack_->setCurrentWidget(empty_);
      break;
  }
}

}  // namespace quillbay::app
