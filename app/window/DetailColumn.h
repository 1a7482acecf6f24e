#pragma once

#include "app/window/DetailContent.h"
#include "core/store/Kind.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace quillbay::app {

class KindEmptyState;
class UnavailableNotice;

// The item detail of a library page: the selected item's page, one of the three notices, or
// nothing. The item page is kept while the same item stays selected, so a reload that keeps the
// selection keeps the page's own state; selecting another item builds a fresh page.
class DetailColumn : public QWidget {
  Q_OBJECT
public:
  explicit DetailColumn(bool reduced, QWidget* parent = nullptr);

  DetailContent content() const { return content_; }
  // Shows `content`; for the item page `build` makes it, called only when `id` is not the page shown.
  void show(DetailContent content, quillbay::Kind kind, bool loading, const QString& id = {},
            const std::function<QWidget*()>& build = {});

  // Forgets the item page, so the next show builds it again.
  void dropItemPage();
  QWidget* itemPage() const { return page_; }
  QString itemPageId() const { return pageId_; }
  UnavailableNotice* prompt() const { return prompt_; }
  UnavailableNotice* noResults() const { return noResults_; }
  KindEmptyState* kindEmpty() const { return empty_; }

signals:
  void clearSearchRequested();
  void addRequested();
  void importRequested();
  void createRequested();
  void agentsRequested();

private:
  bool reduced_;
  DetailContent content_ = DetailContent::nothing;
  QStackedLayout* stack_;
  QWidget* blank_;
  UnavailableNotice* prompt_;
  UnavailableNotice* noResults_;
  KindEmptyState* empty_ = nullptr;
  std::optional<quillbay::Kind> emptyKind_;
  QPointer<QWidget> page_;
  QString pageId_;
};

}  // namespace quillbay::app
