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

QFont textFont(TextStyle style, std::optional<QFont::Weight> weight) {
  QFont f = QGuiApplication::font();
  if (!pinned.isEmpty()) f.setFamily(pinned);
  f.setPixelSize(pixelSize(style));
  f.setWeight(weight.value_or(style == TextStyle::headline ? QFont::DemiBold : QFont::Normal));
  return f;
}

void pinFontFamily(const QString& family) {
  pinned = family;
  QFont f = QGuiApplication::font();
  f.setFamily(family);
  f.setPixelSize(pixelSize(TextStyle::body));
  QGuiApplication::setFont(f);
}

}  // namespace quillbay::app::kit
