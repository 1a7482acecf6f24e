#pragma once

#include "core/store/Draft.h"

#include <QString>

#include <optional>

namespace quillbay::app {

// The sheet shown over the window: the item editor on a draft, or the import sheet of the current kind.
class Panel {
public:
  enum class Case { editor, marketplace };

  static Panel editor(quillbay::Draft draft) { return Panel(Case::editor, std::move(draft)); }
  static Panel marketplace() { return Panel(Case::marketplace, std::nullopt); }

  Case which() const { return case_; }
  // The editor's draft; none for the import sheet.
  const std::optional<quillbay::Draft>& draft() const { return draft_; }
  // The sheet's key: "editor" or "marketplace".
  QString identity() const { return case_ == Case::editor ? QStringLiteral("editor") : QStringLiteral("marketplace"); }

  bool operator==(const Panel&) const = default;

private:
  Panel(Case which, std::optional<quillbay::Draft> draft) : case_(which), draft_(std::move(draft)) {}

  Case case_;
  std::optional<quillbay::Draft> draft_;
};

}  // namespace quillbay::app
