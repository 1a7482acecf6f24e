#include "activity/LocalKit.h"

#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QPainter>

namespace kit {

QFont monospaced(TextStyle style) {
  QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  result.setPixelSize(pixelSize(style));
  return result;
}

QLabel* text(const QString& content, TextStyle style, const QColor& colour, bool wraps) {
  auto* label = new QLabel(content);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font(style));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setWordWrap(wraps);
  return label;
}

QLabel* symbolLabel(const QString& symbol, const QColor& colour, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(Symbols::icon(symbol, colour, size).pixmap(size, size));
  label->setFixedSize(size, size);
  return label;
}

QWidget* labelled(const QString& symbol, const QString& title, TextStyle style) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  line->addWidget(symbolLabel(symbol, Color::ink(), 16));
  line->addWidget(text(title, style, Color::ink()));
  line->addStretch();
  return row;
}

Notice::Notice(const QString& content, bool success, QWidget* parent) : QWidget(parent), success_(success) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(8);
  QColor tone = success ? Color::connected() : Color::red();
  QLabel* icon = symbolLabel(success ? "checkmark.circle.fill" : "exclamationmark.triangle.fill", tone, 16);
  icon->setAccessibleName(success ? "Sucesso" : "Erro");
  row->addWidget(icon, 0, Qt::AlignTop);
  message_ = kit::text(content, TextStyle::body, Color::ink(), true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long message scrolls inside an 86-pixel box instead of pushing the page down.
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* scroll = scroll_ = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(message_);
  scroll->viewport()->setAutoFillBackground(false);
  message_->setAutoFillBackground(false);
  row->addWidget(scroll, 1);
  fitMessage(400);
}

void Notice::fitMessage(int width) {
  scroll_->setFixedHeight(std::min(86, message_->heightForWidth(std::max(1, width))));
}

void Notice::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitMessage(scroll_->viewport()->width());
}

QString Notice::text() const { return message_->text(); }

void Notice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(success_ ? Color::connected() : Color::red(), 0.09));
  painter.drawRoundedRect(rect(), 10, 10);
}

ChoiceBar::ChoiceBar(std::vector<Segment> segments, int selection, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)), selection_(selection) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(2);
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    auto* button = new QPushButton(segments_[i].label);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(28);
    button->setFont(::font(TextStyle::callout, QFont::Medium));
    connect(button, &QPushButton::clicked, this, [this, i] {
      setSelection(static_cast<int>(i));
      emit selected(static_cast<int>(i));
    });
    buttons_.push_back(button);
    row->addWidget(button);
  }
  restyle();
}

void ChoiceBar::setSelection(int selection) {
  if (selection_ == selection) return;
  selection_ = selection;
  restyle();
  update();
}

void ChoiceBar::restyle() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    bool on = static_cast<int>(i) == selection_;
    QColor label = on ? Color::ink() : Color::muted();
    buttons_[i]->setStyleSheet(QString("QPushButton { color: %1; border: none; padding: 0 10px; border-radius: 14px;"
                                       " background: %2; }")
                                   .arg(label.name(), on ? Color::surface().name() : "transparent"));
    if (!segments_[i].symbol.isEmpty()) buttons_[i]->setIcon(Symbols::icon(segments_[i].symbol, label, 14));
  }
}

void ChoiceBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(Color::ink(), 0.065));
  QRectF track = rect();
  painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
}

Switch::Switch(bool small, QWidget* parent) : QAbstractButton(parent), small_(small) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

QSize Switch::sizeHint() const { return small_ ? QSize(30, 18) : QSize(38, 22); }

void Switch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);
  QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  qreal radius = track.height() / 2;
  painter.setPen(QPen(Color::hairline(), 1));
  painter.setBrush(isChecked() ? Color::actionInk() : withOpacity(Color::ink(), 0.12));
  painter.drawRoundedRect(track, radius, radius);
  qreal knob = track.height() - 4;
  QRectF circle(isChecked() ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255));
  painter.drawEllipse(circle);
}

void destructiveStyle(QPushButton* button) {
  QColor red = Color::red();
  button->setFont(::font(TextStyle::body, QFont::Medium));
  button->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; border-radius: 7px;"
                                " padding: 0 14px; min-height: 30px; }"
                                "QPushButton:pressed { background: %2; }"
                                "QPushButton:disabled { background: %3; }")
                            .arg(red.name(), red.darker(115).name(), withOpacity(red, 0.45).name(QColor::HexArgb)));
}

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(Color::muted(), 2);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
}

void Spinner::timerEvent(QTimerEvent*) {
  angle_ = (angle_ + 30) % 360;
  update();
}

void Spinner::showEvent(QShowEvent*) {
  if (!timer_) timer_ = startTimer(80);
}

void Spinner::hideEvent(QHideEvent*) {
  if (timer_) killTimer(timer_);
  timer_ = 0;
}

namespace {

class Rule : public QWidget {
public:
  explicit Rule(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal) setFixedHeight(1);
    else setFixedWidth(1);
  }

protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Color::hairline()); }
};

}  // namespace

QWidget* divider(Qt::Orientation orientation, QWidget* parent) { return new Rule(orientation, parent); }

void fadeIn(QWidget* widget, int milliseconds) {
  if (Motion::reduced()) return;
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(0);
  widget->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", widget);
  fade->setDuration(milliseconds);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  // The effect renders the widget through a pixmap: drop it once the fade is over.
  QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void retire(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

}  // namespace kit
