/*
 * Draws an agent's recent gateway calls from the state object it owns. A fixed header holds the
 * spinner and the refresh button, and below it the body is rebuilt whenever the state emits
 * changed. The first show starts the first load and the button starts later ones; both come back
 * to the screen through that same signal. Nothing here changes the calls, so the widgets can be
 * thrown away and remade at each render.
 */
#include "app/screens/activity/ActivityView.h"
#include "app/kit/PlainText.h"

#include "app/kit/Hairline.h"
#include "app/kit/Kit.h"
#include "app/kit/Motion.h"
#include "app/kit/Retire.h"
#include "app/kit/SymbolLabel.h"
#include "app/kit/Text.h"
#include "app/screens/activity/CallFormat.h"
#include "app/support/Strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillbay::app {

namespace {}  // namespace

// Builds the header and an empty body, but reads no calls: loading waits until the view is shown.
ActivityView::ActivityView(Library library, Agent agent, TaskRunner& tasks, QWidget* parent)
    : QWidget(parent), state_(std::move(library), agent, tasks) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->addWidget(kit::text("Últimos 7 dias (UTC) · até 100 chamadas", kit::TextStyle::callout, &kit::Color::muted));
  header->addStretch();
  spinner_ = new kit::Spinner(kit::Spinner::Size::small);
  header->addWidget(spinner_);
  refresh_ = new QPushButton("Atualizar");
  kit::ActionStyle::apply(refresh_);
  kit::ActionStyle::setSymbol(refresh_, "arrow.clockwise");
  connect(refresh_, &QPushButton::clicked, &state_, &ActivityState::refresh);
  header->addWidget(refresh_);
  column->addLayout(header);

  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(body_, 1);

  connect(&state_, &ActivityState::changed, this, &ActivityView::render);
  // The state starts out busy, so this first render shows the spinner, disables the button and
  // leaves the body blank until the load ends.
  render();
}

void ActivityView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the widget is shown again, for example after being hidden; the
  // flag keeps that from loading again.
  if (started_) return;
  started_ = true;
  state_.start();
}

// Replaces the whole body with one made for the current state. Pointers into the old body must not
// be kept across a change of state.
void ActivityView::render() {
  spinner_->setVisible(state_.busy());
  refresh_->setEnabled(!state_.busy());
  // Has to come before content_ is reassigned, since that is the view's only pointer to the old
  // body. It is null on the first render.
  kit::retire(content_);
  content_ = new QWidget;
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  switch (state_.body()) {
    case ActivityState::Body::problem:
      // The dereference relies on body() giving this case only when a problem is set.
      layout->addWidget(new kit::Notice(*state_.problem(), false));
      layout->addStretch();
      break;
    case ActivityState::Body::calls:
      layout->addWidget(figures());
      layout->addWidget(callList(), 1);
      break;
    // Nothing but space: the header's spinner is the sign that a load is running.
    case ActivityState::Body::loading: layout->addStretch(); break;
    case ActivityState::Body::empty: layout->addWidget(emptyState(), 1); break;
  }
  body_->addWidget(content_);
  // Fades only when a load has just ended. A refresh renders twice: busy goes from false to true
  // without a fade, then from true to false with one. wasBusy_ starts as true, so the end of the
  // first load fades too.
  if (state_.busy() != wasBusy_ && !state_.busy()) kit::fadeIn(content_, 160);
  // Updated after the comparison above, which needs the value of the previous render.
  wasBusy_ = state_.busy();
}

QWidget* ActivityView::metric(const QString& value, const QString& title) {
  auto* figure = new QWidget;
  auto* column = new QVBoxLayout(figure);
  column->setSpacing(4);
  column->setAlignment(Qt::AlignCenter);
  QLabel* number = kit::text(value, kit::TextStyle::title2, &kit::Color::ink);
  QFont font = number->font();
  font.setWeight(QFont::DemiBold);
  number->setFont(font);
  number->setAlignment(Qt::AlignCenter);
  // The object names let the value and its caption be looked up inside a figure.
  number->setObjectName("value");
  QLabel* caption = kit::text(title, kit::TextStyle::callout, &kit::Color::muted);
  caption->setAlignment(Qt::AlignCenter);
  caption->setObjectName("title");
  column->addWidget(number);
  column->addWidget(caption);
  return figure;
}

QWidget* ActivityView::figures() const {
  auto* strip = new kit::RaisedSurface(12);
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
  // The divider goes before each figure but the first, so none stands at an edge. The equal
  // stretch of 1 shares the width evenly.
  for (std::size_t i = 0; i < std::size(values); ++i) {
    if (i > 0) row->addWidget(kit::divider(Qt::Vertical));
    row->addWidget(metric(values[i].first, values[i].second), 1);
  }
  return strip;
}

QWidget* ActivityView::row(const GatewayCall& call, const QString& time) {
  auto* entry = new QWidget;
  entry->setObjectName("call");
  auto* line = new QHBoxLayout(entry);
  line->setContentsMargins(0, 10, 0, 10);
  line->setSpacing(10);
  QLabel* status = call.ok ? kit::symbolLabel("checkmark.circle.fill", kit::Color::connected(), 16)
                           : kit::symbolLabel("xmark.circle.fill", kit::Color::red(), 16);
  // The icon tells the outcome by shape and colour alone; the name gives it to assistive
  // technology as text.
  status->setAccessibleName(call.ok ? "Sucesso" : "Falha");
  line->addWidget(status);

  auto* names = new QVBoxLayout;
  names->setSpacing(3);
  QLabel* tool = kit::text(qt(call.tool), kit::TextStyle::body, &kit::Color::ink);
  tool->setFont(kit::monospaced(kit::TextStyle::body));
  // Qt shows a tooltip as rich text when it looks like HTML, so the logged name goes through
  // plainToolTip to appear as written.
  tool->setToolTip(kit::plainToolTip(qt(call.tool)));
  names->addWidget(tool);
  names->addWidget(kit::text(qt(call.server), kit::TextStyle::callout, &kit::Color::muted));
  line->addLayout(names);
  line->addStretch();

  if (call.cached) {
    QLabel* badge = kit::text("Cache", kit::TextStyle::caption, &kit::Color::connected);
    QFont bold = badge->font();
    bold.setBold(true);
    badge->setFont(bold);
    QColor fill = kit::Color::connected();
    fill.setAlphaF(0.10f);
    // The fill is written as HexArgb to carry its 10% opacity; the default name() leaves the alpha
    // out and the badge would be solid.
    badge->setStyleSheet(QString("QLabel { color: %1; background: %2; padding: 3px 7px; border-radius: 8px; }")
                             .arg(kit::Color::connected().name(), fill.name(QColor::HexArgb)));
    badge->setObjectName("cache");
    // Fixed in both directions, so the rounded background fits the text instead of stretching with
    // the row.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(badge, 0, Qt::AlignVCenter);
  }
  QLabel* duration = kit::text(durationText(call.durationMs), kit::TextStyle::body, &kit::Color::ink);
  // With the right alignment, durations up to 68 pixels wide end at the same distance from the
  // time; a longer one widens its own label.
  duration->setMinimumWidth(68);
  duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  line->addWidget(duration);
  line->addWidget(kit::text(time, kit::TextStyle::callout, &kit::Color::muted));
  return entry;
}

// Puts the rows in a scroll area inside the card, so a long list scrolls while the figures above
// stay in place.
QWidget* ActivityView::callList() const {
  auto* card = new kit::RaisedSurface(12);
  auto* frame = new QVBoxLayout(card);
  frame->setContentsMargins(1, 1, 1, 3);
  auto* scroll = new QScrollArea;
  scroll->setObjectName("calls");
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the column follow the width of the viewport; otherwise it would keep its own size and the
  // rows would not fill the card.
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->viewport()->setAutoFillBackground(false);
  auto* column = new QWidget;
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(14, 0, 14, 0);
  rows->setSpacing(0);
  for (std::size_t i = 0; i < state_.calls().size(); ++i) {
    if (i > 0) rows->addWidget(kit::divider());
    // Both lists are replaced together before the state emits changed, so index i is the same call
    // in each.
    rows->addWidget(row(state_.calls()[i], state_.times()[i]));
  }
  // Takes the spare height when there are few calls, keeping the rows at the top at their natural
  // height.
  rows->addStretch();
  scroll->setWidget(column);
  column->setAutoFillBackground(false);  // setWidget turned it on: the card shows through
  frame->addWidget(scroll);
  return card;
}

QWidget* ActivityView::emptyState() const {
  auto* empty = new QWidget;
  empty->setObjectName("empty");
  auto* column = new QVBoxLayout(empty);
  column->setSpacing(8);
  column->addStretch();
  QLabel* icon = kit::symbolLabel("waveform.path.ecg", kit::Color::muted(), 40);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  QLabel* title = kit::text("Nenhuma chamada recente", kit::TextStyle::title2, &kit::Color::ink);
  QFont bold = title->font();
  bold.setWeight(QFont::DemiBold);
  title->setFont(bold);
  column->addWidget(title, 0, Qt::AlignHCenter);
  QLabel* description = kit::text(state_.emptyDescription(), kit::TextStyle::body, &kit::Color::muted);
  description->setWordWrap(true);
  description->setAlignment(Qt::AlignCenter);
  description->setMaximumWidth(420);
  description->setObjectName("description");
  auto* centred = new QHBoxLayout;
  centred->addStretch();
  // The stretch of 1 gives the description the width first, up to its maximum of 420; the
  // stretches at the sides share what is left, which keeps it centred in a wide window.
  centred->addWidget(description, 1);
  centred->addStretch();
  column->addLayout(centred);
  column->addStretch();
  return empty;
}

}  // namespace quillbay::app
