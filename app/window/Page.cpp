/*
 * Answers what a page's kind and title are from its case.
 */
#include "app/window/Page.h"

#include "app/support/Strings.h"

namespace quillbay::app {

// Pages outside the library also carry a kind_, a mere filler for equality, so the case decides
// whether it may be handed out.
std::optional<quillbay::Kind> Page::kind() const {
  if (case_ == Case::library) return kind_;
  return std::nullopt;
}

QString Page::title() const {
  switch (case_) {
    case Case::library: {
      std::string_view title = quillbay::title(kind_);
      return qt(title);
    }
    case Case::usage: return QStringLiteral("Uso");
    case Case::authentication: return QStringLiteral("Logins MCP");
    case Case::agents: return QStringLiteral("Agentes");
    case Case::sync: return QStringLiteral("Sincronização");
  }
  return {};
}

}  // namespace quillbay::app
