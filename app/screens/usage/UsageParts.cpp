/*
 * Builds the cards, counting figures and collapsible sections of the usage page. Card sets up the
 * padded vertical stack that MetricCard and DisclosureGroup fill. A disclosure keeps its open
 * state in three places, the group, its toggle and the toggle's checked flag, and
 * DisclosureGroup::setOpen brings them into line whether the change comes from a click or from
 * code.
 */
#include "app/screens/usage/UsageParts.h"

#include "app/kit/Palette.h"
#include "app/kit/SchemeChange.h"
#include "app/kit/Symbols.h"
#include "app/kit/Text.h"
#include "app/kit/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillbay::app {

Card::Card(int padding, int spacing, QWidget* parent) : kit::RaisedSurface(12, parent) {
  rows_ = new QVBoxLayout(this);
  // The surface's shadow is drawn inside the widget's own rectangle, so the padding is added to
  // the shadow margins.
  rows_->setContentsMargins(shadowMargins() + QMargins(padding, padding, padding, padding));
  rows_->setSpacing(spacing);
}

MetricCard::MetricCard(QWidget* parent) : Card(14, 5, parent) {
  title_ = kit::text(QString(), kit::TextStyle::body, &kit::Color::muted);
  valueLabel_ = kit::text(QString(), kit::TextStyle::title, nullptr, false, QFont::Bold);
  rows()->addWidget(title_);
  rows()->addWidget(valueLabel_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  count_.setDuration(450);
  count_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&count_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { valueLabel_->setText(QString::number(qRound64(v.toDouble()))); });
  // Ends on the text as it was given instead of a number formatted again.
  connect(&count_, &QVariantAnimation::finished, this, [this] { valueLabel_->setText(value_); });
}

void MetricCard::setMetric(const QString& title, const QString& value, bool reduced) {
  title_->setText(title);
  bool isNumber = false;
  const qlonglong target = value.toLongLong(&isNumber);
  bool wasNumber = false;
  // Counting starts from what the label shows, even in the middle of an earlier count. Text that
  // is not an integer, such as the empty label at first, counts as 0.
  const qlonglong from = valueLabel_->text().toLongLong(&wasNumber);
  value_ = value;
  count_.stop();
  // Only a rise is animated: 12 to 40 counts up, while 40 to 12, an unchanged figure or a value
  // that is not an integer appears at once. The earlier count is stopped above so it cannot
  // overwrite this text.
  if (reduced || !isNumber || (wasNumber ? from : 0) >= target) {
    valueLabel_->setText(value);
    return;
  }
  count_.setStartValue(double(wasNumber ? from : 0));
  count_.setEndValue(double(target));
  count_.start();
}

DisclosureToggle::DisclosureToggle(const QString& title, QWidget* parent) : QAbstractButton(parent) {
  setText(title);
  setFont(kit::textFont(kit::TextStyle::body, QFont::Medium));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(title);
  // Checked while open, so assistive technology reads the state and its toggle opens and closes.
  setCheckable(true);
}

QSize DisclosureToggle::sizeHint() const {
  QFontMetrics metrics(font());
  // The 14 for the chevron and 6 for the gap add up to the 20 by which paintEvent shifts the
  // title; change them together.
  return QSize(14 + 6 + metrics.horizontalAdvance(text()), std::max(18, metrics.height()));
}

void DisclosureToggle::setOpen(bool open) {
  open_ = open;
  if (isChecked() != open) {
    // Without the blocker, a change made from code would emit toggled and enter
    // DisclosureGroup::setOpen a second time. After a click the flag already matches and this is
    // skipped.
    QSignalBlocker quiet(this);
    setChecked(open);
  }
  update();
}

void DisclosureToggle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF symbol(0, (height() - 14) / 2.0, 14, 14);
  painter.save();
  // Moves the origin to the chevron's centre so that it turns in place.
  painter.translate(symbol.center());
  if (open_) painter.rotate(90);
  painter.translate(-symbol.center());
  kit::Symbols::paint(painter, symbol, QStringLiteral("chevron.right"), kit::Color::muted(), 14);
  painter.restore();
  painter.setPen(kit::Color::ink());
  painter.setFont(font());
  painter.drawText(rect().adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
  if (hasFocus()) {
    painter.setPen(QPen(kit::withOpacity(kit::Color::actionInk(), 0.6), 1));
    // The half pixel inset keeps the one pixel outline inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }
}

DisclosureGroup::DisclosureGroup(const QString& title, QWidget* parent) : Card(14, 8, parent) {
  toggle_ = new DisclosureToggle(title, this);
  rows()->addWidget(toggle_);
  body_ = new QWidget(this);
  content_ = new QVBoxLayout(body_);
  content_->setContentsMargins(0, 0, 0, 0);
  content_->setSpacing(8);
  body_->hide();
  rows()->addWidget(body_);
  connect(toggle_, &QAbstractButton::toggled, this, &DisclosureGroup::setOpen);
  kit::onSchemeChange(toggle_, [this] { toggle_->update(); });
}

void DisclosureGroup::setOpen(bool open) {
  open_ = open;
  toggle_->setOpen(open);
  body_->setVisible(open);
}

}  // namespace quillbay::app
