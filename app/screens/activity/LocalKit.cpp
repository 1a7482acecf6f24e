#include "activity/LocalKit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRawFont>

#include <cstring>
#include <map>
#include <string>

namespace kit {

namespace {

const char* const iconFontPath = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

QColor rgb(unsigned value) { return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

// The subset of the symbol table these screens use.
const std::map<std::string, char16_t>& symbols() {
  static const std::map<std::string, char16_t> table{
      {"checkmark.circle.fill", 0xE86C}, {"circle", 0xE836}, {"waveform.path.ecg", 0xEAA2},
      {"slider.horizontal.3", 0xE429}, {"ellipsis.circle", 0xEF64}, {"person.crop.circle.badge.minus", 0xEF66},
      {"chevron.left", 0xE5CB}, {"terminal", 0xEB8E}, {"doc.on.doc", 0xE14D}, {"powerplug", 0xE63C},
      {"point.3.connected.trianglepath.dotted", 0xE9F4}, {"shippingbox", 0xE1A1},
      {"square.stack.3d.up", 0xE53B}, {"arrow.clockwise", 0xE5D5}, {"xmark.circle.fill", 0xE5C9},
      {"exclamationmark.triangle.fill", 0xE002}};
  return table;
}

QString iconFamily() {
  static QString family = [] {
    int id = QFontDatabase::addApplicationFont(iconFontPath);
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString("Material Icons") : families.first();
  }();
  return family;
}

}  // namespace

bool darkAppearance() { return QApplication::palette().color(QPalette::Window).lightness() < 128; }

QColor colour(Colour which) {
  bool dark = darkAppearance();
  switch (which) {
  case Colour::paper: return rgb(dark ? 0x191919 : 0xF7F7F6);
  case Colour::surface: return rgb(dark ? 0x242424 : 0xFFFFFF);
  case Colour::ink: return rgb(dark ? 0xF5F4EF : 0x23231F);
  case Colour::muted: return rgb(dark ? 0xB6B6AD : 0x696860);
  case Colour::vermilion: return rgb(dark ? 0xFF9068 : 0xE65327);
  case Colour::actionInk: return rgb(dark ? 0xFF9068 : 0xC54018);
  case Colour::onAction: return rgb(dark ? 0x191A18 : 0xFFFFFF);
  case Colour::connected: return rgb(dark ? 0x7FDBAC : 0x23704D);
  case Colour::hairline: {
    QColor ink = colour(Colour::ink);
    ink.setAlphaF(0.12f);
    return ink;
  }
  case Colour::red: return rgb(dark ? 0xFF453A : 0xFF3B30);
  }
  return {};
}

QFont font(TextStyle style, bool monospaced) {
  QFont result = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
  switch (style) {
  case TextStyle::body: result.setPixelSize(13); break;
  case TextStyle::callout: result.setPixelSize(12); break;
  case TextStyle::caption: result.setPixelSize(10); break;
  case TextStyle::headline:
    result.setPixelSize(13);
    result.setWeight(QFont::DemiBold);
    break;
  case TextStyle::title2: result.setPixelSize(17); break;
  case TextStyle::title: result.setPixelSize(22); break;
  }
  return result;
}

QIcon symbolIcon(const char* symbol, const QColor& colour, int size) {
  auto found = symbols().find(symbol);
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  if (found != symbols().end()) {
    QPainter painter(&pixmap);
    QFont font(iconFamily());
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(found->second)));
  }
  return QIcon(pixmap);
}

QLabel* symbolLabel(const char* symbol, const QColor& colour, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(symbolIcon(symbol, colour, size).pixmap(size, size));
  label->setFixedSize(size, size);
  return label;
}

Card::Card(int radius, QWidget* parent) : QWidget(parent), radius_(radius) {
  setAttribute(Qt::WA_StyledBackground, false);
}

void Card::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -3);
  for (int i = 1; i <= 3; ++i) {  // faint shadow below
    QColor shadow(0, 0, 0, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawRoundedRect(shape.translated(0, i * 0.7), radius_, radius_);
  }
  painter.setBrush(colour(Colour::surface));
  painter.setPen(QPen(colour(Colour::hairline), 1));
  painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

Notice::Notice(const QString& text, bool success, QWidget* parent) : QWidget(parent), success_(success) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(8);
  QColor tone = success ? colour(Colour::connected) : colour(Colour::red);
  QLabel* icon = symbolLabel(success ? "checkmark.circle.fill" : "exclamationmark.triangle.fill", tone, 16);
  icon->setAccessibleName(success ? "Sucesso" : "Erro");
  row->addWidget(icon, 0, Qt::AlignTop);
  message_ = new QLabel(text);
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->setFont(kit::font(TextStyle::body));
  row->addWidget(message_, 1);
  setMaximumHeight(86 + 24);
}

QString Notice::text() const { return message_->text(); }

void Notice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor tone = success_ ? colour(Colour::connected) : colour(Colour::red);
  tone.setAlphaF(0.09f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tone);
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
    QFont label = kit::font(TextStyle::callout);
    label.setWeight(QFont::Medium);
    button->setFont(label);
    connect(button, &QPushButton::clicked, this, [this, i] {
      setSelection(static_cast<int>(i));
      emit selected(static_cast<int>(i));
    });
    buttons_.push_back(button);
    row->addWidget(button);
  }
  row->addStretch();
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
    QColor text = colour(on ? Colour::ink : Colour::muted);
    buttons_[i]->setStyleSheet(QString("QPushButton { color: %1; border: none; padding: 0 10px; border-radius: 14px;"
                                       " background: %2; }")
                                   .arg(text.name(), on ? colour(Colour::surface).name() : "transparent"));
    if (segments_[i].symbol) buttons_[i]->setIcon(symbolIcon(segments_[i].symbol, text, 14));
  }
}

void ChoiceBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QRect track = childrenRect().adjusted(-3, -3, 3, 3);
  QColor tint = colour(Colour::ink);
  tint.setAlphaF(0.065f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tint);
  painter.drawRoundedRect(track, track.height() / 2.0, track.height() / 2.0);
}

void actionStyle(QPushButton* button, bool prominent) {
  QColor fill = colour(prominent ? Colour::actionInk : Colour::surface);
  QColor text = colour(prominent ? Colour::onAction : Colour::ink);
  QColor border = colour(Colour::hairline);
  QFont label = font(TextStyle::body);
  label.setWeight(QFont::Medium);
  button->setFont(label);
  button->setMinimumHeight(32);
  button->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                                " padding: 0 13px; min-height: 30px; }"
                                "QPushButton:pressed { background: %4; }"
                                "QPushButton:disabled { color: %5; }")
                            .arg(fill.name(), text.name(), border.name(QColor::HexArgb), fill.darker(115).name(),
                                 [&] {
                                   QColor faded = text;
                                   faded.setAlphaF(0.5f);
                                   return faded.name(QColor::HexArgb);
                                 }()));
}

void primaryActionStyle(QPushButton* button) {
  actionStyle(button, true);
  button->setMinimumHeight(34);
}

void destructiveStyle(QPushButton* button) {
  QColor red = colour(Colour::red);
  QFont label = font(TextStyle::body);
  label.setWeight(QFont::Medium);
  button->setFont(label);
  button->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                " padding: 0 13px; min-height: 34px; }"
                                "QPushButton:disabled { background: %2; }")
                            .arg(red.name(), red.lighter(140).name()));
}

namespace {

class Tile : public QWidget {
public:
  Tile(QString monogram, QColor brand, int size, QWidget* parent)
      : QWidget(parent), monogram_(std::move(monogram)), brand_(brand) {
    setFixedSize(size, size);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    double radius = width() * 0.22;
    bool plain = monogram_.isEmpty();
    painter.setBrush(plain ? colour(Colour::paper) : brand_);
    painter.setPen(QPen(colour(Colour::hairline), 1));
    painter.drawRoundedRect(shape, radius, radius);
    if (plain) {
      int symbol = width() * 11 / 20;
      painter.drawPixmap((width() - symbol) / 2, (height() - symbol) / 2,
                         symbolIcon("powerplug", colour(Colour::muted), symbol).pixmap(symbol, symbol));
      return;
    }
    QFont letter = QApplication::font();
    letter.setPixelSize(width() / 2);
    letter.setWeight(QFont::Bold);
    painter.setFont(letter);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, monogram_);
  }

private:
  QString monogram_;
  QColor brand_;
};

}  // namespace

QWidget* providerIcon(const QString& monogram, const QColor& brand, int size, QWidget* parent) {
  return new Tile(monogram, brand, size, parent);
}

QWidget* agentIcon(bool codex, int size, QWidget* parent) {
  return codex ? providerIcon("C", rgb(0x10A37F), size, parent) : providerIcon("C", rgb(0xD97757), size, parent);
}

QWidget* serverIcon(const QString&, int size, QWidget* parent) { return providerIcon({}, {}, size, parent); }

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour(Colour::muted), 2);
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

void retire(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

QWidget* divider(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QWidget(parent);
  if (orientation == Qt::Horizontal) line->setFixedHeight(1);
  else line->setFixedWidth(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, colour(Colour::hairline));
  line->setPalette(palette);
  return line;
}

}  // namespace kit
