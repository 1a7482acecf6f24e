#include "kit/Text.h"

#include <QFontDatabase>
#include <QLabel>

namespace kit {

QFont monospaced(TextStyle style) {
  QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  result.setPixelSize(pixelSize(style));
  return result;
}

QLabel* text(const QString& content, TextStyle style, const QColor& colour, bool wraps) {
  auto* label = new QLabel(content);
  label->setTextFormat(Qt::PlainText);
  label->setFont(textFont(style));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setWordWrap(wraps);
  return label;
}

}  // namespace kit
