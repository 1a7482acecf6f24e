#include "activity/ActivityView.h"

#include "activity/CallFormat.h"
#include "activity/LocalKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace quillbay;
using kit::Colour;
using kit::TextStyle;

namespace {

QLabel* text(const QString& content, TextStyle style, Colour tone, bool monospaced = false) {
  auto* label = new QLabel(content);
  label->setFont(kit::font(style, monospaced));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kit::colour(tone));
  label->setPalette(palette);
  return label;
}

}  // namespace

ActivityView::ActivityView(Library library, Agent agent, QWidget* parent)
    : QWidget(parent), state_(std::move(library), agent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->addWidget(text("Últimos 7 dias (UTC) · até 100 chamadas", TextStyle::callout, Colour::muted));
  header->addStretch();
  spinner_ = new kit::Spinner(16);
  header->addWidget(spinner_);
  refresh_ = new QPushButton("Atualizar");
  refresh_->setIcon(kit::symbolIcon("arrow.clockwise", kit::colour(Colour::ink)));
  kit::actionStyle(refresh_);
  connect(refresh_, &QPushButton::clicked, &state_, &ActivityState::refresh);
  header->addWidget(refresh_);
  column->addLayout(header);

  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(body_, 1);

  connect(&state_, &ActivityState::changed, this, &ActivityView::render);
  render();
}

void ActivityView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  state_.start();
}

void ActivityView::render() {
  spinner_->setVisible(state_.busy());
  refresh_->setEnabled(!state_.busy());
  kit::retire(content_);
  content_ = new QWidget;
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  switch (state_.body()) {
  case ActivityState::Body::problem:
    layout->addWidget(new kit::Notice(*state_.problem(), false));
    layout->addStretch();
    break;
  case ActivityState::Body::calls:
    layout->addWidget(figures());
    layout->addWidget(callList(), 1);
    break;
  case ActivityState::Body::loading:
    layout->addStretch();
    break;
  case ActivityState::Body::empty:
    layout->addWidget(emptyState(), 1);
    break;
  }
  body_->addWidget(content_);
}

QWidget* ActivityView::metric(const QString& value, const QString& title) {
  auto* figure = new QWidget;
  auto* column = new QVBoxLayout(figure);
  column->setSpacing(4);
  column->setAlignment(Qt::AlignCenter);
  QLabel* number = text(value, TextStyle::title2, Colour::ink);
  QFont font = number->font();
  font.setWeight(QFont::DemiBold);
  number->setFont(font);
  number->setAlignment(Qt::AlignCenter);
  number->setObjectName("value");
  QLabel* caption = text(title, TextStyle::callout, Colour::muted);
  caption->setAlignment(Qt::AlignCenter);
  caption->setObjectName("title");
  column->addWidget(number);
  column->addWidget(caption);
  return figure;
}

QWidget* ActivityView::figures() const {
  auto* strip = new kit::Card(12);
  strip->setObjectName("figures");
  strip->setFixedHeight(74);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 6, 0, 6);
  row->setSpacing(0);
  const std::pair<QString, QString> values[] = {
      {QString::number(state_.count()), "Chamadas"},
      {durationText(state_.average()), "Tempo médio"},
      {QString::number(state_.cached()), "Em cache"},
      {QString::number(state_.failed()), "Falhas"},
  };
  for (std::size_t i = 0; i < std::size(values); ++i) {
    if (i > 0) row->addWidget(kit::divider(Qt::Vertical));
    row->addWidget(metric(values[i].first, values[i].second), 1);
  }
  return strip;
}

QWidget* ActivityView::row(const GatewayCall& call) {
  auto* entry = new QWidget;
  entry->setObjectName("call");
  auto* line = new QHBoxLayout(entry);
  line->setContentsMargins(0, 10, 0, 10);
  line->setSpacing(10);
  QLabel* status = call.ok ? kit::symbolLabel("checkmark.circle.fill", kit::colour(Colour::connected), 16)
                           : kit::symbolLabel("xmark.circle.fill", kit::colour(Colour::red), 16);
  status->setAccessibleName(call.ok ? "Sucesso" : "Falha");
  line->addWidget(status);

  auto* names = new QVBoxLayout;
  names->setSpacing(3);
  QLabel* tool = text(QString::fromStdString(call.tool), TextStyle::body, Colour::ink, true);
  tool->setToolTip(QString::fromStdString(call.tool));
  names->addWidget(tool);
  names->addWidget(text(QString::fromStdString(call.server), TextStyle::callout, Colour::muted));
  line->addLayout(names);
  line->addStretch();

  if (call.cached) {
    QLabel* badge = text("Cache", TextStyle::caption, Colour::connected);
    QFont bold = badge->font();
    bold.setBold(true);
    badge->setFont(bold);
    QColor fill = kit::colour(Colour::connected);
    fill.setAlphaF(0.10f);
    badge->setStyleSheet(QString("QLabel { color: %1; background: %2; padding: 3px 7px; border-radius: 8px; }")
                             .arg(kit::colour(Colour::connected).name(), fill.name(QColor::HexArgb)));
    badge->setObjectName("cache");
    line->addWidget(badge);
  }
  QLabel* duration = text(durationText(call.durationMs), TextStyle::body, Colour::ink);
  duration->setMinimumWidth(68);
  duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  line->addWidget(duration);
  line->addWidget(text(callTimeText(call.at), TextStyle::callout, Colour::muted));
  return entry;
}

QWidget* ActivityView::callList() const {
  auto* card = new kit::Card(12);
  auto* frame = new QVBoxLayout(card);
  frame->setContentsMargins(1, 1, 1, 3);
  auto* scroll = new QScrollArea;
  scroll->setObjectName("calls");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->viewport()->setAutoFillBackground(false);
  auto* column = new QWidget;
  column->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(14, 0, 14, 0);
  rows->setSpacing(0);
  for (std::size_t i = 0; i < state_.calls().size(); ++i) {
    if (i > 0) rows->addWidget(kit::divider());
    rows->addWidget(row(state_.calls()[i]));
  }
  rows->addStretch();
  scroll->setWidget(column);
  frame->addWidget(scroll);
  return card;
}

QWidget* ActivityView::emptyState() const {
  auto* empty = new QWidget;
  empty->setObjectName("empty");
  auto* column = new QVBoxLayout(empty);
  column->setSpacing(8);
  column->addStretch();
  QLabel* icon = kit::symbolLabel("waveform.path.ecg", kit::colour(Colour::muted), 40);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  QLabel* title = text("Nenhuma chamada recente", TextStyle::title2, Colour::ink);
  QFont bold = title->font();
  bold.setWeight(QFont::DemiBold);
  title->setFont(bold);
  column->addWidget(title, 0, Qt::AlignHCenter);
  QLabel* description = text(state_.emptyDescription(), TextStyle::body, Colour::muted);
  description->setWordWrap(true);
  description->setAlignment(Qt::AlignCenter);
  description->setMaximumWidth(420);
  description->setObjectName("description");
  column->addWidget(description, 0, Qt::AlignHCenter);
  column->addStretch();
  return empty;
}
