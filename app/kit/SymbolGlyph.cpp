#include "app/kit/SymbolGlyph.h"

#include "app/kit/SchemeChange.h"
#include "app/kit/Symbols.h"
#include "app/kit/Theme.h"

#include <QPainter>

#include <cmath>

namespace quillbay::app::kit {

SymbolGlyph::SymbolGlyph(const QString& symbol, qreal pixelSize, std::function<QColor()> colour, QWidget* parent)
    : QWidget(parent),
      symbol_(symbol),
      pixelSize_(pixelSize),
      colour_(std::move(colour)),
      side_(int(std::ceil(pixelSize))) {
  setFixedSize(sizeHint());
  kit::onSchemeChange(this, [this] { update(); });
}

// Resizes the box alone: a 16-pixel glyph with side 24 gains 4 of space around it.
void SymbolGlyph::setSide(int side) {
  side_ = side;
  setFixedSize(sizeHint());
}

void SymbolGlyph::setFadesWhenDisabled(bool fades) {
  fades_ = fades;
  update();
}

QSize SymbolGlyph::sizeHint() const { return QSize(side_, side_); }

void SymbolGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (fades_ && !isEnabled()) painter.setOpacity(0.5);
  // colour_ must hold a function, as calling an empty std::function throws.
  Symbols::paint(painter, rect(), symbol_, colour_(), pixelSize_);
}

}  // namespace quillbay::app::kit
