/*
 * Draws whichever screen the page state names and passes the user's clicks back to that state,
 * keeping no access data of its own. State changes arrive through one signal that runs render(),
 * which rebuilds the screen only when its key differs and refreshes the progress line, notices and
 * enabled state each time. Button handlers call the state, and its next change signal brings the
 * result back here. A list row leads to the editor or, for a disconnect, straight to the review; a
 * plan is applied only from the review's confirm button.
 */
#include "app/screens/agents/AgentView.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/AlertButtons.h"
#include "app/kit/Hairline.h"
#include "app/kit/Kit.h"
#include "app/kit/Motion.h"
#include "app/kit/Retire.h"
#include "app/kit/SchemeChange.h"
#include "app/kit/SpacedText.h"
#include "app/kit/SymbolLabel.h"
#include "app/kit/Text.h"
#include "app/screens/access/AgentSettings.h"
#include "app/screens/agents/AgentReview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillbay::app {

using Screen = AgentPageState::Screen;

namespace {

QLabel* title2(const QString& content) {
  QLabel* label = kit::text(content, kit::TextStyle::title2, &kit::Color::ink);
  QFont font = label->font();
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

// Several lines with 4 px between them, in the monospaced callout face.
QLabel* codeLines(const QString& content) {
  auto* label = new QLabel;
  // The line spacing is carried by markup, so the label's own text is not the plain content. A
  // caller that needs the plain lines must keep them apart, as changeReview() does for the paths.
  label->setTextFormat(Qt::RichText);
  label->setText(kit::lineSpacedMarkup(content, 140, true));
  label->setFont(kit::monospaced(kit::TextStyle::callout));
  label->setStyleSheet(QString("color: %1;").arg(kit::Color::ink().name()));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Without a symbol the button shows its title alone.
QPushButton* action(const QString& title, const char* symbol = nullptr) {
  auto* button = new QPushButton(title);
  kit::ActionStyle::apply(button);
  if (symbol) kit::ActionStyle::setSymbol(button, symbol);
  return button;
}

}  // namespace

AgentView::AgentView(Library library, AgentServices services, AgentSetup setup, QWidget* parent)
    : QWidget(parent), state_(std::move(library), services, std::move(setup)) {
  auto* column = column_ = new QVBoxLayout(this);
  column->setSpacing(18);
  screenSlot_ = new QVBoxLayout;
  column->addLayout(screenSlot_, 1);

  progress_ = new QWidget;
  auto* progress = new QHBoxLayout(progress_);
  progress->setContentsMargins(0, 0, 0, 0);
  progress->addWidget(new kit::Spinner(kit::Spinner::Size::small));
  progressLabel_ = kit::text({}, kit::TextStyle::callout, &kit::Color::muted);
  progress->addWidget(progressLabel_);
  progress->addStretch();
  column->addWidget(progress_);

  notices_ = new QVBoxLayout;
  notices_->setSpacing(8);
  column->addLayout(notices_);
  column->addStretch(0);  // takes the room a short screen (the list) leaves, so notices sit under it

  connect(&state_, &AgentPageState::changed, this, &AgentView::render);
  // Colours are set when widgets are made: a new scheme rebuilds the screen from the state.
  kit::onSchemeChange(this, [this] {
    // An empty key differs from any real one, which forces the rebuild, and it also tells render()
    // that this is no move between screens, so nothing fades.
    shownScreen_.clear();
    render();
  });
  // The state's signals are passed on as the view's own, so the main window can bind to the view
  // alone.
  connect(&state_, &AgentPageState::busyChanged, this, &AgentView::busyChanged);
  connect(&state_, &AgentPageState::hasChangesChanged, this, &AgentView::hasChangesChanged);
  connect(&state_, &AgentPageState::requestedAgentChanged, this, &AgentView::requestedAgentChanged);
  // The first call builds the initial screen, because the shown key is still empty. Until then
  // screen_ is null and must not be used.
  render();
}

void AgentView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  state_.shown();  // the list's connection states are read again on each showing
}

// Safe to run at any change of state: the key decides whether widgets are replaced, and the rest
// is set again from the current state.
void AgentView::render() {
  QString key;
  switch (state_.screen()) {
    case Screen::list: key = "list"; break;
    // The agent is part of the key, so an editor opened for another agent is built anew, while
    // edits to the same draft leave the widgets and their focus in place.
    case Screen::editor: key = QString("editor:") + QString::fromUtf8(id(state_.editing()->agent())); break;
    // The plan's id is part of the key, so a new plan replaces the page of an earlier one, even
    // for the same agent.
    case Screen::review: key = QString::fromStdString("review:" + state_.review()->id()); break;
  }
  // Each screen keeps its widgets, and the editor's groups their state, while it shows; the list is
  // drawn again when the connection states it shows change, without a fade.
  bool list = state_.screen() == Screen::list;
  if (key != shownScreen_ || (list && state_.connections() != shownConnections_)) {
    // False on the first build, after a scheme change and when the list is redrawn in place; only
    // a real change of screen fades in.
    bool moved = key != shownScreen_ && !shownScreen_.isEmpty();
    kit::retire(screen_);
    // Both point into the screen just retired. They are cleared before the new one is built, and
    // only accessEditor() sets them again, so on the other screens they stay null.
    editor_ = nullptr;
    reviewButton_ = nullptr;
    shownScreen_ = key;
    shownConnections_ = state_.connections();
    switch (state_.screen()) {
      case Screen::list: screen_ = agentList(); break;
      case Screen::editor: screen_ = accessEditor(); break;
      case Screen::review: screen_ = changeReview(); break;
    }
    screenSlot_->addWidget(screen_);
    if (moved) kit::fadeIn(screen_, 180);
    // The editor and the review fill the height. The list keeps its natural height and the closing
    // stretch takes the rest.
    column_->setStretch(0, list ? 0 : 1);
    column_->setStretch(3, list ? 1 : 0);
  }
  // The activity view has no changes to review, so the button hides there. The pointer is null
  // outside the editor.
  if (reviewButton_) reviewButton_->setVisible(!state_.activity());
  // Only the screen is disabled during work. The progress line and the notices are its siblings,
  // so they stay enabled.
  screen_->setEnabled(!state_.busy());
  progress_->setVisible(state_.busy());
  progressLabel_->setText(state_.progressLabel());

  // takeAt() hands over the layout item but leaves its widget alive, so both must be released.
  // Taking index 0 until it returns null empties the layout without skipping any.
  while (QLayoutItem* item = notices_->takeAt(0)) {
    kit::retire(item->widget());
    delete item;
  }
  if (state_.message()) notices_->addWidget(new kit::Notice(*state_.message(), true));
  if (state_.problem()) notices_->addWidget(new kit::Notice(*state_.problem(), false));
  // Runs at each render while the question is pending; askToDiscard() ignores the repeats.
  if (state_.discard()) askToDiscard();
}

QWidget* AgentView::agentList() {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  QLabel* intro = kit::text("Escolha o que cada agente pode usar neste computador. Você revisa as alterações antes de "
                            "aplicá-las.",
                            kit::TextStyle::body, &kit::Color::muted, true);
  intro->setContentsMargins(0, 0, 0, 4);
  column->addWidget(intro);
  const std::optional<AgentPageState::Connections>& connections = state_.connections();
  // The connection states are matched to allAgents by position. They are known all together or not
  // at all, so before the first read each row gets nullopt.
  for (std::size_t i = 0; i < allAgents.size(); ++i)
    column->addWidget(agentRow(allAgents[i], connections ? std::optional<bool>((*connections)[i]) : std::nullopt));
  return list;
}

// Builds one of three rows: name only while the state is unknown, one configure button when not
// connected, or activity, access and a menu when connected.
QWidget* AgentView::agentRow(Agent agent, std::optional<bool> known) {
  bool connected = known.value_or(false);
  QString name = QString::fromUtf8(title(agent));
  auto* card = new kit::RaisedSurface(12);
  card->setObjectName(QString::fromUtf8(id(agent)));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(20, 20, 20, 20);
  row->setSpacing(14);
  row->addWidget(new kit::ProviderIcon(agent == Agent::codex ? kit::Provider::codex : kit::Provider::claude, 44));

  auto* names = new QVBoxLayout;
  names->setSpacing(5);
  names->addWidget(kit::text(name, kit::TextStyle::headline, &kit::Color::ink));
  auto* status = new QHBoxLayout;
  status->setSpacing(4);
  if (known) {
    status->addWidget(connected ? kit::symbolLabel("checkmark.circle.fill", kit::Color::connected(), 14)
                                : kit::symbolLabel("circle", kit::Color::muted(), 14));
    status->addWidget(kit::text(connected ? "Conectado" : "Não conectado", kit::TextStyle::callout,
                                connected ? &kit::Color::connected : &kit::Color::muted));
  } else {
    // Not known yet: the line keeps its height, so nothing moves when the state lands.
    auto* symbol = new QWidget;
    symbol->setFixedSize(14, 14);
    status->addWidget(symbol);
    status->addWidget(kit::text(QStringLiteral(" "), kit::TextStyle::callout, &kit::Color::muted));
  }
  status->addStretch();
  names->addLayout(status);
  row->addLayout(names);
  row->addStretch();

  // No buttons before the state is known, since the right set depends on it.
  if (!known) return card;
  if (!connected) {
    auto* configure = new QPushButton("Configurar acesso…");
    kit::primaryActionStyle(configure);
    // The second argument chooses what the editor opens on: false for access, true for activity.
    connect(configure, &QPushButton::clicked, this, [this, agent] { state_.configure(agent, false); });
    row->addWidget(configure);
    return card;
  }
  QPushButton* activity = action("Atividade", "waveform.path.ecg");
  activity->setToolTip("Ver chamadas do gateway de " + name);
  connect(activity, &QPushButton::clicked, this, [this, agent] { state_.configure(agent, true); });
  row->addWidget(activity);
  QPushButton* access = action("Acesso", "slider.horizontal.3");
  connect(access, &QPushButton::clicked, this, [this, agent] { state_.configure(agent, false); });
  row->addWidget(access);

  auto* more = new QToolButton;
  more->setObjectName("more");
  more->setAccessibleName("Mais ações");
  more->setIcon(kit::Symbols::icon("ellipsis.circle", kit::Color::muted(), 20));
  more->setIconSize(QSize(20, 20));
  more->setAutoRaise(true);
  // One click opens the menu, as the button has no action of its own; the style sheet below hides
  // the arrow that would otherwise be drawn.
  more->setPopupMode(QToolButton::InstantPopup);
  more->setStyleSheet("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }");
  more->setToolTip("Mais ações de " + name + ", incluindo desconectar");
  // setMenu() does not take ownership, so the button is made the parent and the menu is deleted
  // with it.
  auto* menu = new QMenu(more);
  QAction* disconnect =
      menu->addAction(kit::Symbols::icon("person.crop.circle.badge.minus", kit::Color::red()), "Revisar desconexão…");
  // Skips the editor, as a disconnect has no settings to choose. This only asks for a plan; files
  // wait for the confirmation in the review.
  connect(disconnect, &QAction::triggered, this, [this, agent] { state_.preview(agent, true); });
  more->setMenu(menu);
  row->addWidget(more);
  return card;
}

// Needs a draft in the state: render() calls it only while the editor is the current screen.
QWidget* AgentView::accessEditor() {
  const AccessDraft& draft = *state_.editing();
  auto* editor = new QWidget;
  auto* column = new QVBoxLayout(editor);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  QPushButton* back = action("Agentes", "chevron.left");
  // Escape takes the same way out as a click, so it too can raise the discard question when there
  // are changes.
  back->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(back, &QPushButton::clicked, &state_, &AgentPageState::leaveEditor);
  header->addWidget(back);
  header->addWidget(
      new kit::ProviderIcon(draft.agent() == Agent::codex ? kit::Provider::codex : kit::Provider::claude, 30));
  header->addWidget(title2(QString::fromUtf8(title(draft.agent()))));
  header->addStretch();
  auto* review = new QPushButton("Revisar alterações…");
  kit::primaryActionStyle(review);
  // Copied for the handler, which runs long after this method returns. Capturing the draft
  // reference instead would tie it to an object the state may have replaced.
  Agent agent = draft.agent();
  connect(review, &QPushButton::clicked, this, [this, agent] { state_.preview(agent, false); });
  header->addWidget(review);
  reviewButton_ = review;
  column->addLayout(header);

  // Made without a parent; adding it to the layout gives it to the editor widget, which deletes
  // it.
  editor_ = new AgentSettings(state_);
  column->addWidget(editor_, 1);
  return editor;
}

void AgentView::askToDiscard() {
  // One dialog at a time: a render that comes while it is open must not stack a second one.
  if (discardDialog_) return;
  discardDialog_ = new QMessageBox(QMessageBox::NoIcon, "Descartar alterações de acesso?",
                                   "Descartar alterações de acesso?", QMessageBox::NoButton, this);
  discardDialog_->setObjectName("discard");
  discardDialog_->setWindowModality(Qt::WindowModal);
  QPushButton* discard = discardDialog_->addButton("Descartar e voltar", QMessageBox::DestructiveRole);
  kit::destructiveStyle(discard);
  // As the sole button with the reject role, this is also what Escape or closing the dialog picks,
  // so dismissing the question keeps the edits.
  kit::styleAlertButtons(discardDialog_, discardDialog_->addButton("Continuar editando", QMessageBox::RejectRole));
  connect(discardDialog_, &QMessageBox::finished, this, [this, discard] {
    // Read first, while the dialog is still at hand; whatever is not the discard button counts as
    // staying.
    bool leave = discardDialog_->clickedButton() == discard;
    // deleteLater() leaves the dialog alive until the event loop runs, so its name is cleared to
    // keep a search for "discard" from finding the answered one.
    discardDialog_->setObjectName({});
    discardDialog_->deleteLater();
    // Cleared before the state is told. That call can lead to another render, which must see no
    // dialog open.
    discardDialog_ = nullptr;
    leave ? state_.discardAndLeave() : state_.keepEditing();
  });
  // open() returns at once and the answer comes through finished, so render() is not held up.
  discardDialog_->open();
}

// Needs a plan in the state: render() calls it only while the review is the current screen. The
// texts are worked out once here, and a new plan gets a new page.
QWidget* AgentView::changeReview() {
  const AgentPlan& plan = *state_.review();
  AgentReview review = AgentReview::of(plan);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(
      new kit::ProviderIcon(plan.agent == Agent::codex ? kit::Provider::codex : kit::Provider::claude, 32));
  header->addWidget(title2(QString::fromUtf8(title(plan.agent))));
  header->addStretch();
  QPushButton* back = action("Voltar");
  back->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(back, &QPushButton::clicked, &state_, &AgentPageState::closeReview);
  header->addWidget(back);
  auto* confirm = new QPushButton(plan.disconnect ? "Confirmar desconexão" : "Aplicar alterações");
  plan.disconnect ? kit::destructiveStyle(confirm) : kit::primaryActionStyle(confirm);
  // A plan that changes no file can be read but not applied.
  confirm->setEnabled(review.canConfirm);
  connect(confirm, &QPushButton::clicked, &state_, &AgentPageState::applyReview);
  header->addWidget(confirm);
  column->addLayout(header);

  QLabel* headline = kit::text(review.headline, kit::TextStyle::headline, &kit::Color::ink, true);
  headline->setObjectName("headline");
  column->addWidget(headline);

  auto* card = new kit::RaisedSurface(12);
  auto* frame = new QVBoxLayout(card);
  frame->setContentsMargins(1, 1, 1, 3);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The viewport would paint its own background over the card.
  scroll->viewport()->setAutoFillBackground(false);
  auto* body = new QWidget;
  body->setObjectName("changes");
  auto* lines = new QVBoxLayout(body);
  lines->setContentsMargins(16, 16, 16, 16);
  lines->setSpacing(10);
  auto selectable = [](QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
  };
  // A disconnect skips the whole section with its divider, so the page starts at the list of
  // files.
  if (review.connect) {
    lines->addWidget(kit::labelled("terminal", review.connection));
    QLabel* command = selectable(kit::text(review.command, kit::TextStyle::body, &kit::Color::ink, true));
    command->setFont(kit::monospaced(kit::TextStyle::body));
    lines->addWidget(command);
    for (const QString& line : review.gateway)
      lines->addWidget(selectable(kit::text(line, kit::TextStyle::body, &kit::Color::ink, true)));
    if (review.preserved)
      lines->addWidget(selectable(kit::text(*review.preserved, kit::TextStyle::body, &kit::Color::muted, true)));
    lines->addWidget(kit::divider());
  }
  lines->addWidget(kit::labelled("doc.on.doc", "Arquivos a alterar"));
  QLabel* paths = codeLines(review.paths);
  paths->setObjectName("paths");
  // The label itself holds markup, so the plain paths are kept here for whoever needs to read them
  // back.
  paths->setProperty("plainText", review.paths);
  lines->addWidget(paths);
  if (review.servers) {
    lines->addWidget(kit::divider());
    lines->addWidget(kit::labelled("powerplug", "Servidores adicionais"));
    lines->addWidget(codeLines(*review.servers));
  }
  lines->addStretch();
  scroll->setWidget(body);
  body->setAutoFillBackground(false);  // setWidget turned it on: the card shows through
  frame->addWidget(scroll);
  column->addWidget(card, 1);
  column->addWidget(kit::text(reviewFooter, kit::TextStyle::callout, &kit::Color::muted, true));
  return page;
}

}  // namespace quillbay::app
