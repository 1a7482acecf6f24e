#include "logins/LoginWidgets.h"

#include "kit/Palette.h"
#include "kit/Spinner.h"
#include "kit/SymbolGlyph.h"
#include "kit/Symbols.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/SchemeChange.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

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
  const int percent = int(std::lround(100.0 * (line + extra) / std::max(1, line)));
  setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>").arg(percent).arg(text.toHtmlEscaped()));
}

void ToneLabel::restyle() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, color());
  palette.setColor(QPalette::Text, color());
  setPalette(palette);
}

void ToneLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange && !plain_.isNull()) setSpacedText(plain_, extra_);
  QLabel::changeEvent(event);
}

EmptyState::EmptyState(const QString& title, const QString& symbol, const QString& description, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 32, 24, 32);
  layout->setSpacing(8);
  layout->addStretch(1);
  auto* icon = new SymbolGlyph(symbol, 44, [] { return Color::muted(); });
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  layout->addSpacing(4);
  auto* heading = new ToneLabel(title, ToneLabel::Tone::ink);
  heading->setFont(textFont(TextStyle::title2, QFont::Bold));
  heading->setAlignment(Qt::AlignHCenter);
  heading->setWordWrap(true);
  layout->addWidget(heading);
  auto* detail = new ToneLabel(description, ToneLabel::Tone::muted);
  detail->setFont(textFont(TextStyle::body));
  detail->setAlignment(Qt::AlignHCenter);
  detail->setWordWrap(true);
  layout->addWidget(detail);
  layout->addStretch(1);
}

ProgressLine::ProgressLine(const QString& text, QWidget* parent)
    : QWidget(parent), label_(new ToneLabel(text, ToneLabel::Tone::muted)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new Spinner(Spinner::Size::small), 0, Qt::AlignVCenter);
  label_->setFont(textFont(TextStyle::body));
  layout->addWidget(label_, 0, Qt::AlignVCenter);
}

void ProgressLine::setText(const QString& text) { label_->setText(text); }
QString ProgressLine::text() const { return label_->text(); }

QFont monospacedFont(int pixelSize) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The pinned family's monospaced sibling keeps pictures stable where DejaVu is pinned.
  if (textFont(TextStyle::body).family() == QStringLiteral("DejaVu Sans")) font.setFamily(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(pixelSize);
  return font;
}
