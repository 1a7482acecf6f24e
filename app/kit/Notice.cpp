/*
 * Shows a success or error message as an icon beside wrapped text on a tinted, rounded background.
 * The text's height at a given width drives everything: the notice grows with it up to
 * maximumRowHeight, after which the text scrolls. Size hints and resizeEvent apply the same
 * limits, so the height asked for matches the row laid out. Colours are set in restyle, which runs
 * on construction, on a change of success and on a palette change.
 */
#include "app/kit/Notice.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include "app/kit/Motion.h"
#include "app/kit/Palette.h"
#include "app/kit/Symbols.h"
#include "app/kit/TextStyle.h"

namespace quillbay::app::kit {

Notice::Notice(const QString& text, bool success, QWidget* parent)
    : QWidget(parent),
      success_(success),
      icon_(new QLabel(this)),
      message_(new QLabel(text)),
      scroll_(new QScrollArea(this)) {
  icon_->setAlignment(Qt::AlignCenter);
  icon_->setFixedSize(iconSide, iconSide);
  message_->setWordWrap(true);
  // Plain text shows any markup in the message literally instead of rendering it.
  message_->setTextFormat(Qt::PlainText);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setFont(textFont(TextStyle::body));
  message_->setCursor(Qt::IBeamCursor);
  // The scroll area takes ownership of the label, which was created without a parent.
  scroll_->setWidget(message_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setAutoFillBackground(false);
  // Has to follow setWidget, which turns this property on; a filled label would hide the tint
  // painted behind it.
  message_->setAutoFillBackground(false);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  restyle();
}

QString Notice::text() const { return message_->text(); }

void Notice::setText(const QString& text) {
  message_->setText(text);
  updateGeometry();
  // New text can leave the widget's size unchanged, and then no resize event arrives, so the
  // children are laid out here directly. Null is accepted because the handler does not use its
  // event.
  resizeEvent(nullptr);
}

void Notice::setSuccess(bool success) {
  success_ = success;
  restyle();
}

QColor Notice::tint() const { return success_ ? Color::connected() : Color::red(); }

// The palettes are set on the two labels and not on the notice itself, so this does not trigger
// its own changeEvent again.
void Notice::restyle() {
  icon_->setFont(Symbols::font(iconSide));
  icon_->setText(Symbols::text(success_ ? QStringLiteral("checkmark.circle.fill")
                                        : QStringLiteral("exclamationmark.triangle.fill")));
  QPalette iconPalette = icon_->palette();
  iconPalette.setColor(QPalette::WindowText, tint());
  icon_->setPalette(iconPalette);
  icon_->setAccessibleName(success_ ? QStringLiteral("Sucesso") : QStringLiteral("Erro"));
  QPalette textPalette = message_->palette();
  textPalette.setColor(QPalette::WindowText, Color::ink());
  message_->setPalette(textPalette);
  update();
}

void Notice::changeEvent(QEvent* event) {
  // The scheme changed: the tint and the text colour follow.
  if (event->type() == QEvent::PaletteChange) restyle();
  QWidget::changeEvent(event);
}

int Notice::textHeight(int width) const {
  // Kept at 1 or more, so a notice narrower than its icon and padding still gives the label a
  // usable width.
  int textWidth = std::max(1, width - 2 * padding - iconSide - spacing);
  return message_->heightForWidth(textWidth);
}

// Text exactly maximumRowHeight tall still fits and does not scroll, as in resizeEvent.
bool Notice::scrolls() const { return textHeight(width()) > maximumRowHeight; }

int Notice::heightForWidth(int width) const {
  int row = std::max(iconSide, std::min(textHeight(width), maximumRowHeight));
  return row + 2 * padding;
}

QSize Notice::sizeHint() const {
  int width = std::max(320, parentWidget() ? parentWidget()->width() : 320);
  return QSize(width, heightForWidth(width));
}

// The width leaves 40 pixels for text, while the height is the one needed at a width of 240.
QSize Notice::minimumSizeHint() const { return QSize(2 * padding + iconSide + spacing + 40, heightForWidth(240)); }

void Notice::resizeEvent(QResizeEvent*) {
  int x = padding + iconSide + spacing;
  int text = textHeight(width());
  int row = std::max(iconSide, std::min(text, maximumRowHeight));
  // The scroll bar shows only when the text is taller than the row.
  scroll_->setVerticalScrollBarPolicy(text > maximumRowHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  scroll_->setGeometry(x, padding, std::max(1, width() - x - padding), row);
  // The icon sits on the first line of text.
  int firstLine = QFontMetrics(message_->font()).height();
  icon_->move(padding, padding + (firstLine - iconSide) / 2);
}

void Notice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), radius, radius);
  painter.fillPath(path, withOpacity(tint(), 0.09));
}

void Notice::fadeIn() { fade(true); }
void Notice::fadeOut() { fade(false); }

void Notice::fade(bool in) {
  if (Motion::reduced()) {
    setVisible(in);
    return;
  }
  auto* effect = new QGraphicsOpacityEffect(this);
  setGraphicsEffect(effect);
  // The animation belongs to the effect, and the widget owns the effect. Starting another fade
  // replaces the effect and deletes this animation with it, so an interrupted fade-out does not
  // hide the notice later.
  auto* animation = new QPropertyAnimation(effect, "opacity", effect);
  animation->setDuration(200);
  animation->setEasingCurve(QEasingCurve::InOutCubic);
  animation->setStartValue(in ? 0.0 : 1.0);
  animation->setEndValue(in ? 1.0 : 0.0);
  // Showing comes before the fade and hiding after it, since a hidden widget would have nothing to
  // fade.
  if (in) show();
  connect(animation, &QPropertyAnimation::finished, this, [this, in] {
    setGraphicsEffect(nullptr);
    if (!in) hide();
  });
  animation->start();
}

}  // namespace quillbay::app::kit
