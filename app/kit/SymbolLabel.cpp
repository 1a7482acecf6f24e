#include "app/kit/SymbolLabel.h"

#include "app/kit/Palette.h"
#include "app/kit/Symbols.h"
#include "app/kit/Text.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillbay::app::kit {

QLabel* symbolLabel(const QString& symbol, const QColor& colour, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(Symbols::icon(symbol, colour, size).pixmap(size, size));
  label->setFixedSize(size, size);
  return label;
}

QWidget* labelled(const QString& symbol, const QString& title, TextStyle style) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  line->addWidget(symbolLabel(symbol, Color::ink(), 16));
  line->addWidget(text(title, style, &Color::ink));
  line->addStretch();
  return row;
}

}  // namespace quillbay::app::kit
