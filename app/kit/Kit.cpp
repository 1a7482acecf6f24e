#include "kit/Kit.h"

#include "kit/Accessibility.h"

#include <QApplication>
#include <QStyleFactory>

void Kit::install() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont base = QApplication::font();
  base.setPixelSize(pixelSize(TextStyle::body));
  QApplication::setFont(base);
  Symbols::font(16);  // loads the icon font now rather than in the first paint
  Theme::setScheme(Theme::scheme());
  Accessibility::install();
}
