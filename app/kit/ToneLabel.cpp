/*
 * Draws a label in one of the palette's text colours and applies that colour again when the scheme
 * or the tone changes. Spaced text keeps its plain source and extra pixels, so its markup can be
 * rebuilt for another font.
 */
#include "app/kit/ToneLabel.h"

#include "app/kit/Palette.h"
#include "app/kit/SchemeChange.h"
#include "app/kit/SpacedText.h"
#include "app/kit/TextTint.h"

#include <QEvent>

#include <cmath>

namespace quillbay::app::kit {

ToneLabel::ToneLabel(const QString& text, Tone tone, QWidget* parent) : QLabel(text, parent), tone_(tone) {
  setTextFormat(Qt::PlainText);
  restyle();
  kit::onSchemeChange(this, [this] { restyle(); });
}

QColor ToneLabel::color() const {
  switch (tone_) {
    case Tone::muted: return Color::muted();
    case Tone::connected: return Color::connected();
    case Tone::ink: break;
  }
  return Color::ink();
}

void ToneLabel::setTone(Tone tone) {
  if (tone_ == tone) return;
  tone_ = tone;
  restyle();
}

void ToneLabel::setSpacedText(const QString& text, int extra) {
  plain_ = text;
  extra_ = extra;
  setWordWrap(true);
  setTextFormat(Qt::RichText);
  const int line = QFontMetrics(font()).lineSpacing();
  // The extra pixels become a percentage of the font's own line: with a line of 20 and 5 extra,
  // 100 × 25 / 20 gives 125.
  const int percent = int(std::lround(100.0 * (line + extra) / std::max(1, line)));
  setText(lineSpacedMarkup(text, percent));
}

void ToneLabel::restyle() { setTextColour(this, color()); }

void ToneLabel::changeEvent(QEvent* event) {
  // That percentage fits one line height, so a new font needs it worked out again.
  if (event->type() == QEvent::FontChange && !plain_.isNull()) setSpacedText(plain_, extra_);
  QLabel::changeEvent(event);
}

}  // namespace quillbay::app::kit
