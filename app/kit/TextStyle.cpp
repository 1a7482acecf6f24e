#include "app/kit/TextStyle.h"

#include <QGuiApplication>

namespace quillbay::app::kit {

namespace {
QString pinned;
}

int pixelSize(TextStyle style) {
  switch (style) {
    case TextStyle::body: return 13;
    case TextStyle::callout: return 12;
    case TextStyle::caption: return 10;
    case TextStyle::headline: return 13;
    case TextStyle::title2: return 17;
    case TextStyle::title: return 22;
  }
  return 13;
}

QFont textFont(int pixels, QFont::Weight weight) {
  QFont f = QGuiApplication::font();
  if (!pinned.isEmpty()) f.setFamily(pinned);
  f.setPixelSize(pixels);
  f.setWeight(weight);
  return f;
}

QFont textFont(TextStyle style, std::optional<QFont::Weight> weight) {
  return textFont(pixelSize(style), weight.value_or(style == TextStyle::headline ? QFont::DemiBold : QFont::Normal));
}

void pinFontFamily(const QString& family) {
  pinned = family;
  // The application font changes too, so widgets that never call textFont() can also pick up the
  // family.
  QFont f = QGuiApplication::font();
  f.setFamily(family);
  f.setPixelSize(pixelSize(TextStyle::body));
  QGuiApplication::setFont(f);
}

}  // namespace quillbay::app::kit
