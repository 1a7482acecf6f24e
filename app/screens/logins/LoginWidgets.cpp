#include "app/screens/logins/LoginWidgets.h"

#include "app/kit/Palette.h"
#include "app/kit/SymbolGlyph.h"
#include "app/kit/TextStyle.h"
#include "app/kit/ToneLabel.h"

#include <QVBoxLayout>

namespace quillbay::app {

EmptyState::EmptyState(const QString& title, const QString& symbol, const QString& description, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 32, 24, 32);
  layout->setSpacing(8);
  layout->addStretch(1);
  auto* icon = new kit::SymbolGlyph(symbol, 44, [] { return kit::Color::muted(); });
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  layout->addSpacing(4);
  auto* heading = new kit::ToneLabel(title, kit::ToneLabel::Tone::ink);
  heading->setFont(kit::textFont(kit::TextStyle::title2, QFont::Bold));
  heading->setAlignment(Qt::AlignHCenter);
  heading->setWordWrap(true);
  layout->addWidget(heading);
  auto* detail = new kit::ToneLabel(description, kit::ToneLabel::Tone::muted);
  detail->setFont(kit::textFont(kit::TextStyle::body));
  detail->setAlignment(Qt::AlignHCenter);
  detail->setWordWrap(true);
  layout->addWidget(detail);
  layout->addStretch(1);
}

}  // namespace quillbay::app
