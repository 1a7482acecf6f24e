#include "app/kit/Text.h"

#include <QFontDatabase>
#include <QLabel>

namespace quillbay::app::kit {

QFont monospaced(int pixels, QFont::Weight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (textFont(TextStyle::body).family() == QStringLiteral("DejaVu Sans"))
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

QFont monospaced(TextStyle style) { return monospaced(pixelSize(style)); }

QLabel* text(const QString& content, TextStyle style, PaletteColour colour, bool wraps,
             std::optional<QFont::Weight> weight) {
  auto* label = new QLabel(content);
  label->setTextFormat(Qt::PlainText);
  label->setFont(textFont(style, weight));
  if (colour) tintText(label, colour);
  label->setWordWrap(wraps);
  return label;
}

}  // namespace quillbay::app::kit
