/*
 * Builds the usage page and keeps it in step with UsageState. The widgets are created once;
 * controls call setters on the state, the state emits changed, and refresh copies everything back
 * into the controls and picks one of three pages: introduction, progress or results. Results are
 * redrawn only when the report's serial or the server filter differs from what was last drawn.
 * Their lower part, the rankings and rows, is rebuilt as a whole in a later turn of the event loop
 * and swapped into the layout, with a generation counter discarding builds that have been
 * overtaken.
 */
#include "app/screens/usage/UsageView.h"

#include "app/support/Strings.h"

#include "app/screens/usage/DailyChart.h"
#include "app/screens/usage/UsageParts.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/ChoiceBar.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/Hairline.h"
#include "app/kit/Motion.h"
#include "app/kit/Notice.h"
#include "app/kit/Palette.h"
#include "app/kit/ProviderIcon.h"
#include "app/kit/SpacedText.h"
#include "app/kit/Spinner.h"
#include "app/kit/SymbolGlyph.h"
#include "app/kit/Text.h"
#include "app/kit/Theme.h"

#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quillbay::app {

namespace {

// Text and controls outside the cards line up with the cards' edges, not with their shadows.
template <typename W>
W* inset(W* widget) {
  // Works for widgets and layouts alike, as both have setContentsMargins. Only the sides are
  // inset; the top and bottom margins become 0.
  const QMargins shadow = kit::RaisedSurface::shadowMargins();
  widget->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
  return widget;
}

// A text with extra room between its lines, wrapping to as many as it needs.
QLabel* spacedText(const QString& value, kit::TextStyle style, kit::PaletteColour colour = nullptr) {
  QLabel* label = kit::text(QString(), style, colour, true);
  // The format is set explicitly, so the markup is not left to the label's automatic detection.
  label->setTextFormat(Qt::RichText);
  label->setText(kit::lineSpacedMarkup(value, 125));
  return label;
}

// A ranking card: its title, then per row the key, the errors, the newest date and the count.
QWidget* rankingCard(const Ranking& ranking, const UsageFigures& figures, QWidget* parent) {
  auto* card = new Card(14, 10, parent);
  card->setObjectName(QStringLiteral("ranking"));
  card->setAccessibleName(qt(ranking.title));
  card->rows()->addWidget(kit::text(qt(ranking.title), kit::TextStyle::headline));
  for (const RankingRow& row : ranking.rows) {
    auto* line = new QWidget(card);
    line->setObjectName(QStringLiteral("rankingRow"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* key = new kit::ElidedLabel(qt(row.key), Qt::ElideRight, line);
    key->setObjectName(QStringLiteral("key"));
    // The key takes all the spare width and is elided when it runs out, so the figures to its
    // right keep their full text.
    layout->addWidget(key, 1);
    if (std::optional<std::string> errors = UsageFigures::rowErrors(row)) {
      QLabel* label = kit::text(qt(*errors), kit::TextStyle::body, &kit::Color::actionInk);
      label->setObjectName(QStringLiteral("errors"));
      layout->addWidget(label);
    }
    QLabel* latest = kit::text(qt(figures.dateText(row.latest)), kit::TextStyle::body, &kit::Color::muted);
    latest->setObjectName(QStringLiteral("latest"));
    layout->addWidget(latest);
    QLabel* count = kit::text(qt(UsageFigures::rowCount(row)), kit::TextStyle::body, nullptr, false, QFont::Bold);
    count->setObjectName(QStringLiteral("count"));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A shared minimum width keeps short counts of different lengths in one column from row to
    // row.
    count->setMinimumWidth(32);
    layout->addWidget(count);
    card->rows()->addWidget(line);
  }
  return card;
}

// One event of the recent list: the agent's icon, two lines of text, the outcome if it has one,
// and the date. It sits outside any card, so it takes the same side margins as inset gives.
QWidget* recentRow(const UsageEvent& event, const UsageFigures& figures, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("recentRow"));
  auto* layout = new QHBoxLayout(row);
  const QMargins shadow = kit::RaisedSurface::shadowMargins();
  layout->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
  layout->setSpacing(10);
  // Any agent other than claude gets the codex icon, so a further agent needs a case of its own
  // here.
  layout->addWidget(
      new kit::ProviderIcon(event.agent == Agent::claude ? kit::Provider::claude : kit::Provider::codex, 24, row));
  auto* lines = new QVBoxLayout();
  lines->setSpacing(2);
  auto* main = new kit::ElidedLabel(qt(UsageFigures::mainLine(event)), Qt::ElideRight, row);
  main->setObjectName(QStringLiteral("mainLine"));
  lines->addWidget(main);
  QLabel* second = kit::text(qt(UsageFigures::secondLine(event)), kit::TextStyle::body, &kit::Color::muted);
  second->setObjectName(QStringLiteral("secondLine"));
  lines->addWidget(second);
  layout->addLayout(lines, 1);
  // The colour below dereferences event.failed, so this relies on outcome() giving a text only for
  // events where failed is set.
  if (std::optional<std::string> outcome = UsageFigures::outcome(event)) {
    QLabel* label =
        kit::text(qt(*outcome), kit::TextStyle::body, *event.failed ? &kit::Color::actionInk : &kit::Color::connected);
    label->setObjectName(QStringLiteral("outcome"));
    layout->addWidget(label);
  }
  QLabel* date = kit::text(qt(figures.dateText(event.date)), kit::TextStyle::body);
  date->setObjectName(QStringLiteral("date"));
  layout->addWidget(date);
  return row;
}

}  // namespace

UsageView::UsageView(Library library, std::vector<Item> items, TaskRunner& tasks, UsageScan scan, QWidget* parent)
    : QWidget(parent),
      state_(std::make_unique<UsageState>(std::move(library), std::move(items), tasks, std::move(scan))),
      reduced_(kit::Motion::reduced()) {
  // The order matters: refresh writes to widgets that build creates, so they must exist before the
  // signal is connected or refresh is called.
  build();
  connect(state_.get(), &UsageState::changed, this, &UsageView::refresh);
  refresh();
}

// Done in the destructor's body, while the members and child widgets still exist, because
// cancelling a scan emits changed and so runs refresh once more.
UsageView::~UsageView() { state_->disappear(); }

void UsageView::hideEvent(QHideEvent* event) {
  // The window showing another page hides this one; a minimised window is not the page going away.
  if (!event->spontaneous()) state_->disappear();
  QWidget::hideEvent(event);
}

QString UsageView::allServers() { return QStringLiteral("Todos os MCPs e skills"); }

QWidget* UsageView::shownState() const { return phases_->currentWidget(); }

void UsageView::build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(18);
  layout->addWidget(buildControls());
  phases_ = new QStackedWidget(this);
  phases_->addWidget(buildIntroduction());
  phases_->addWidget(buildProgress());
  phases_->addWidget(buildResults());
  layout->addWidget(phases_, 1);
}

QWidget* UsageView::buildControls() {
  controls_ = new QWidget(this);
  auto* row = new QHBoxLayout(controls_);
  inset(row);
  row->setSpacing(12);

  QList<kit::ChoiceBar::Segment> segments;
  // The number of days is itself the segment's value, so the handler below can pass it straight to
  // the state and refresh can select by it.
  for (int days : UsageState::periods) segments.append({days, UsageState::periodLabel(days)});
  period_ = new kit::ChoiceBar(segments, controls_);
  period_->setAccessibleName(QStringLiteral("Período"));
  connect(period_, &kit::ChoiceBar::selectionChanged, this,
          [this](const QVariant& value) { state_->setDays(value.toInt()); });
  row->addWidget(period_, 0, Qt::AlignVCenter);

  agentButton_ = new QPushButton(controls_);
  kit::ActionStyle::apply(agentButton_);
  kit::ActionStyle::setSymbol(agentButton_, QStringLiteral("person.2"));
  agentChoices_ = new QMenu(agentButton_);
  agentChoices_->addSection(QStringLiteral("Agente"));
  auto* group = new QActionGroup(agentChoices_);
  group->setExclusive(true);
  // The empty optional comes first and stands for all agents together.
  std::vector<std::optional<Agent>> choices{std::nullopt};
  for (Agent agent : allAgents) choices.push_back(agent);
  for (std::optional<Agent> choice : choices) {
    QAction* action = agentChoices_->addAction(UsageState::agentLabel(choice));
    action->setCheckable(true);
    // An invalid QVariant marks the entry for all agents. It cannot be confused with an agent
    // whose enum value is 0, and refresh turns it back into an empty optional.
    action->setData(choice ? QVariant(static_cast<int>(*choice)) : QVariant());
    group->addAction(action);
    // triggered fires when the user picks an entry but not on setChecked, so refresh can tick
    // entries without setting the agent again.
    connect(action, &QAction::triggered, this, [this, choice] { state_->setAgent(choice); });
  }
  agentButton_->setMenu(agentChoices_);
  row->addWidget(agentButton_, 0, Qt::AlignVCenter);

  row->addStretch(1);

  action_ = new QPushButton(controls_);
  kit::primaryActionStyle(action_);
  connect(action_, &QPushButton::clicked, this, [this] { state_->analyze(); });
  row->addWidget(action_, 0, Qt::AlignVCenter);
  return controls_;
}

QWidget* UsageView::buildIntroduction() {
  introduction_ = new QWidget(this);
  auto* outer = new QVBoxLayout(introduction_);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new Card(22, 14, introduction_);
  card->rows()->addWidget(
      kit::text(QStringLiteral("Atividade neste computador"), kit::TextStyle::title2, nullptr, false, QFont::DemiBold));
  card->rows()->addWidget(spacedText(QStringLiteral("Veja quais skills e servidores MCP você usou, quantas chamadas "
                                                    "falharam e como o uso variou por dia."),
                                     kit::TextStyle::body));
  card->rows()->addWidget(kit::divider(Qt::Horizontal, card));
  auto* privacy = new QHBoxLayout();
  privacy->setSpacing(6);
  privacy->addWidget(new kit::SymbolGlyph(QStringLiteral("lock"), 14, &kit::Color::muted, card), 0, Qt::AlignTop);
  privacy->addWidget(spacedText(QStringLiteral("A análise lê as sessões locais dos agentes escolhidos em todos os "
                                               "projetos. O relatório fica apenas na memória e não inclui conversas "
                                               "nem argumentos."),
                                kit::TextStyle::callout, &kit::Color::muted),
                     1);
  card->rows()->addLayout(privacy);
  outer->addWidget(card);
  outer->addStretch(1);
  return introduction_;
}

QWidget* UsageView::buildProgress() {
  progress_ = new QWidget(this);
  auto* layout = new QVBoxLayout(progress_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addStretch(1);
  layout->addWidget(new kit::Spinner(kit::Spinner::Size::small, progress_), 0, Qt::AlignHCenter);
  QLabel* label = kit::text(QStringLiteral("Lendo sessões locais…"), kit::TextStyle::body, &kit::Color::muted);
  label->setObjectName(QStringLiteral("progressText"));
  layout->addWidget(label, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return progress_;
}

// Lays out the results page with empty captions and figures that drawResults fills in. Below the
// header and the notice, body_ switches between the message for no activity and the scrolling
// figures.
QWidget* UsageView::buildResults() {
  results_ = new QWidget(this);
  auto* layout = new QVBoxLayout(results_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(18);

  auto* header = new QHBoxLayout();
  inset(header);
  header->setSpacing(8);
  filesCaption_ = kit::text(QString(), kit::TextStyle::body, &kit::Color::muted);
  header->addWidget(filesCaption_);
  header->addStretch(1);
  serverTitle_ = kit::text(QStringLiteral("Exibir"), kit::TextStyle::body);
  header->addWidget(serverTitle_);
  serverPicker_ = new QComboBox(results_);
  serverPicker_->setAccessibleName(QStringLiteral("Exibir"));
  serverPicker_->setMaximumWidth(310);
  serverPicker_->setMinimumHeight(30);
  serverPicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // activated reports only the user's choice. The setCurrentIndex in drawResults therefore does
  // not come back here as a new filter.
  connect(serverPicker_, &QComboBox::activated, this,
          [this](int index) { state_->setServer(serverPicker_->itemData(index).toString().toStdString()); });
  header->addWidget(serverPicker_);
  layout->addLayout(header);

  partial_ = new kit::Notice(QStringLiteral("Análise parcial. Alguns arquivos ou registros foram ignorados."), false,
                             results_);
  auto* noticeRow = inset(new QVBoxLayout());
  noticeRow->addWidget(partial_);
  layout->addLayout(noticeRow);

  body_ = new QStackedWidget(results_);
  empty_ = new QWidget(body_);
  auto* empty = new QVBoxLayout(empty_);
  empty->setSpacing(8);
  empty->addStretch(1);
  empty->addWidget(new kit::SymbolGlyph(QStringLiteral("tray"), 40, &kit::Color::muted, empty_), 0, Qt::AlignHCenter);
  QLabel* title = kit::text(QStringLiteral("Nenhuma atividade encontrada"), kit::TextStyle::title2, nullptr, false,
                            QFont::DemiBold);
  empty->addWidget(title, 0, Qt::AlignHCenter);
  QLabel* description = kit::text(QStringLiteral("Confira o período e se o agente salva sessões nesta máquina."),
                                  kit::TextStyle::body, &kit::Color::muted, true);
  description->setAlignment(Qt::AlignCenter);
  empty->addWidget(description);
  empty->addStretch(1);
  body_->addWidget(empty_);

  scroll_ = new QScrollArea(body_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The viewport would otherwise paint its own background over the page behind the cards.
  scroll_->viewport()->setAutoFillBackground(false);
  auto* figures = new QWidget();
  figures->setAutoFillBackground(false);
  figuresLayout_ = new QVBoxLayout(figures);
  // The cards' shadow margins keep their shadows clear of the scroll area's edges.
  figuresLayout_->setContentsMargins(0, 0, 0, 2);
  figuresLayout_->setSpacing(14);

  auto* metricsRow = new QHBoxLayout();
  metricsRow->setSpacing(14);
  // drawResults fills these cards by position, so their order is that of the figures' metrics.
  for (int i = 0; i < 3; ++i) {
    auto* card = new MetricCard(figures);
    metrics_.push_back(card);
    metricsRow->addWidget(card, 1);
  }
  figuresLayout_->addLayout(metricsRow);

  auto* daily = new Card(18, 16, figures);
  daily->setObjectName(QStringLiteral("dailyCard"));
  daily->rows()->addWidget(kit::text(QStringLiteral("Atividade diária"), kit::TextStyle::headline));
  chart_ = new DailyChart(daily);
  daily->rows()->addWidget(chart_);
  figuresLayout_->addWidget(daily);

  resultsCaption_ = kit::text(QString(), kit::TextStyle::body, &kit::Color::muted, true);
  inset(resultsCaption_);
  figuresLayout_->addWidget(resultsCaption_);
  // An empty placeholder, so that the first results have a widget to replace; its place in the
  // layout fixes where the rankings appear.
  details_ = new QWidget(figures);
  figuresLayout_->addWidget(details_);
  // Takes up the spare height under short results instead of letting the cards spread out.
  figuresLayout_->addStretch(1);
  scroll_->setWidget(figures);
  body_->addWidget(scroll_);
  layout->addWidget(body_, 1);
  return results_;
}

// Runs after each change of the state and rewrites the controls from it, so it must be cheap and
// repeatable. Only the results are guarded against needless redrawing.
void UsageView::refresh() {
  const bool scanning = state_->scanning();
  // With the controls off during a scan, the user cannot change the period or agent under a report
  // that is still being made for the earlier choice.
  controls_->setEnabled(!scanning);
  period_->setSelection(state_->days());
  agentButton_->setText(UsageState::agentLabel(state_->agent()));
  for (QAction* action : agentChoices_->actions()) {
    // Skips the section heading, which is in the same list of actions but is no choice.
    if (!action->isCheckable()) continue;
    const QVariant data = action->data();
    const std::optional<Agent> agent = data.isValid() ? std::optional(static_cast<Agent>(data.toInt())) : std::nullopt;
    action->setChecked(agent == state_->agent());
  }
  action_->setText(state_->actionText());
  kit::ActionStyle::setSymbol(action_, state_->actionSymbol());

  switch (state_->phase()) {
    case UsageState::Phase::introduction: showPhase(introduction_); break;
    case UsageState::Phase::analysing: showPhase(progress_); break;
    case UsageState::Phase::report:
      // The filter is compared besides the serial because choosing a server changes the figures
      // but not the report. Other changes, such as a cancelled refresh, find both equal and show
      // the page as it was drawn.
      if (drawnSerial_ != state_->reportSerial() || drawnServer_ != state_->server()) drawResults();
      showPhase(results_);
      break;
  }
}

void UsageView::showPhase(QWidget* page) {
  if (phases_->currentWidget() == page) return;
  // Only moves into or out of the progress page fade. Going from the results to the introduction,
  // as a new period does, is immediate, and so is any change while the page is not visible.
  const bool animate = !reduced_ && isVisible() && (page == progress_ || phases_->currentWidget() == progress_);
  phases_->setCurrentWidget(page);
  if (!animate) return;
  // An ease-out fade of the state coming in, keyed to whether an analysis runs.
  auto* effect = new QGraphicsOpacityEffect(page);
  page->setGraphicsEffect(effect);
  // The page owns the effect and the effect owns the fade, so installing a newer effect on the
  // same page also ends a fade still running there.
  auto* fade = new QPropertyAnimation(effect, "opacity", effect);
  fade->setDuration(180);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
  fade->start();
}

void UsageView::drawResults() {
  // Called only in the report phase, where both the report and its figures are present; the
  // dereferences here depend on that.
  const UsageReport& report = *state_->report();
  const UsageFigures& figures = *state_->figures();
  // Each redraw takes a new number, which makes builds still waiting in the event loop out of
  // date, including when this redraw ends early with no activity to show.
  const quint64 generation = ++detailsGeneration_;

  filesCaption_->setText(qt(figures.sessionFilesCaption));
  // The list is refilled only for a new report. After a change of filter it stays as it is, with
  // the user's choice in place.
  if (drawnSerial_ != state_->reportSerial()) {
    serverPicker_->clear();
    serverPicker_->addItem(allServers(), QString());
    for (const std::string& server : figures.servers) serverPicker_->addItem(qt(server), qt(server));
  }
  // findData gives -1 for a server that is not in the list; the maximum turns that into 0, the
  // entry for all servers.
  serverPicker_->setCurrentIndex(std::max(0, serverPicker_->findData(qt(state_->server()))));
  serverTitle_->setVisible(!figures.servers.empty());
  serverPicker_->setVisible(!figures.servers.empty());
  partial_->setVisible(report.partial);

  // Recorded before the early return below, so a report without activity is not drawn again on
  // each refresh, and after the picker, which still needs the old serial.
  drawnSerial_ = state_->reportSerial();
  drawnServer_ = state_->server();
  if (figures.shown.empty()) {
    body_->setCurrentWidget(empty_);
    return;
  }
  body_->setCurrentWidget(scroll_);
  // Stops at the shorter of the two lists, so a surplus card or metric is left alone.
  for (std::size_t i = 0; i < metrics_.size() && i < figures.metrics.size(); ++i)
    metrics_[i]->setMetric(qt(figures.metrics[i].title), qt(figures.metrics[i].value), reduced_);
  chart_->setDays(figures.daily, reduced_);
  resultsCaption_->setText(qt(figures.resultsCaption));

  // The rankings and rows below come in the next turn of the event loop, so no single stretch of main
  // thread work grows with everything a large report draws.
  QTimer::singleShot(0, this, [this, generation] {
    // If the filter changes twice before the event loop turns, draws 4 and 5 both queue a build,
    // but only 5 matches and builds. The figures are also fetched afresh, since the report may
    // have been discarded and the earlier reference gone with it.
    if (generation != detailsGeneration_ || !state_->figures()) return;
    QWidget* details = buildDetails(*state_->figures(), !state_->server().empty());
    delete figuresLayout_->replaceWidget(details_, details);  // the old slot is ours to free
    // The old widget remains a child of the scrolled page until the event loop deletes it, so it
    // is hidden to keep it from showing beneath the new one.
    details_->hide();
    details_->deleteLater();
    details_ = details;
  });
}

// Builds the changing lower part from scratch: rankings, unused items and recent activity. With a
// server filter, the skills caption, the skill and server rankings and the unused items are left
// out.
QWidget* UsageView::buildDetails(const UsageFigures& figures, bool filtered) {
  auto* details = new QWidget(scroll_->widget());
  details->setObjectName(QStringLiteral("details"));
  auto* layout = new QVBoxLayout(details);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  auto addRanking = [&](const Ranking& ranking) {
    // A ranking without rows gets no card, so no bare title is shown.
    if (!ranking.rows.empty()) layout->addWidget(rankingCard(ranking, figures, details));
  };
  // Finds a ranking by its exact title. The strings below must match the titles in the figures
  // letter for letter, since a ranking not found is simply left out, with no error.
  auto ranking = [&](std::string_view title) -> const Ranking* {
    for (const Ranking& r : figures.rankings)
      if (r.title == title) return &r;
    return nullptr;
  };
  if (!filtered) {
    QLabel* skills = kit::text(qt(figures.skillsCaption), kit::TextStyle::body, &kit::Color::muted, true);
    skills->setObjectName(QStringLiteral("skillsCaption"));
    inset(skills);
    layout->addWidget(skills);
    if (const Ranking* r = ranking("Skills")) addRanking(*r);
    if (const Ranking* r = ranking("Servidores MCP")) addRanking(*r);
  }
  if (const Ranking* r = ranking("Ferramentas MCP")) addRanking(*r);
  if (const Ranking* r = ranking("Atividade por agente")) addRanking(*r);

  if (!filtered && !figures.unused.empty()) {
    auto* group = new DisclosureGroup(qt(figures.unusedHeading), details);
    group->setObjectName(QStringLiteral("unused"));
    QLabel* note = kit::text(qt(std::string(UsageFigures::unusedNote)), kit::TextStyle::body, &kit::Color::muted, true);
    group->content()->addWidget(note);
    // The rows are all created now although the group starts closed; opening it only makes them
    // visible.
    for (const Item& item : figures.unused) {
      QLabel* row = kit::text(qt(UsageFigures::unusedRow(item)), kit::TextStyle::body);
      row->setObjectName(QStringLiteral("unusedRow"));
      group->content()->addWidget(row);
    }
    layout->addWidget(group);
  }

  QLabel* recent = kit::text(QStringLiteral("Atividade recente"), kit::TextStyle::headline);
  recent->setObjectName(QStringLiteral("recentHeading"));
  inset(recent);
  layout->addWidget(recent);
  for (const UsageEvent& event : figures.recent) layout->addWidget(recentRow(event, figures, details));
  return details;
}

}  // namespace quillbay::app
