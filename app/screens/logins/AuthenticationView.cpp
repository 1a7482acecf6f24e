/*
 * Builds the logins page and keeps its widgets in step with the AuthenticationState it creates.
 * The state's changed() leads to refreshView(), which reads the state afresh and updates the
 * header, notices, rows and groups, while groupsChanged() replaces the group views. Clicks go the
 * other way, into the state's verify() and login(), and the access menu emits the state's
 * configure signal, which this view passes on. Rows are rebuilt only when the servers' ids or
 * their order change.
 */
#include "app/screens/logins/AuthenticationView.h"

#include "app/kit/ProgressLine.h"
#include "app/kit/SchemeChange.h"
#include "app/kit/Text.h"
#include "app/kit/ToneLabel.h"
#include "app/screens/logins/DirectLogins.h"
#include "app/screens/logins/DirectLoginsState.h"
#include "app/screens/logins/LoginRow.h"
#include "app/screens/logins/LoginWidgets.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/Hairline.h"
#include "app/kit/Notice.h"
#include "app/kit/Palette.h"
#include "app/kit/Surface.h"
#include "app/kit/SymbolGlyph.h"
#include "app/kit/Symbols.h"
#include "app/kit/TextStyle.h"
#include "app/kit/Theme.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillbay::app {

// One server of the shared list: its address, the agents sharing it, the shared login's state, the
// login button and the menu that leaves for an agent's access settings.
class SharedRow : public LoginRow {
public:
  SharedRow(AuthenticationState& state, const Item& server, QWidget* parent) : LoginRow(server, parent), state_(state) {
    agents_ = addDetail(kit::TextStyle::callout);
    // Asks for the row's server at the time of the click. Capturing the constructor's parameter
    // would log in with an outdated item after setServer().
    connect(button(), &QPushButton::clicked, this, [this] { state_.login(this->server()); });

    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(QStringLiteral("accessMenu"));
    menuButton_->setAutoRaise(true);
    // The button has no action of its own, so a press opens the menu directly.
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setText(QStringLiteral("Ajustar acesso"));
    menuButton_->setAccessibleName(QStringLiteral("Ajustar acesso"));
    menuButton_->setToolTip(QStringLiteral("Ajustar acesso por agente"));
    // The text isn't drawn in this style, which is why the tooltip and the accessible name are set
    // as well.
    menuButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(menuButton_);
    // Lists all agents, not just those sharing this server. The agent is captured by value because
    // the loop variable is gone by the time an entry is chosen.
    for (Agent agent : allAgents)
      menu->addAction(QString::fromUtf8(title(agent).data()), this, [this, agent] { emit state_.configure(agent); });
    menuButton_->setMenu(menu);
    addTrailing(menuButton_);
    restyleMenu();
    // The icon is made with the colour in force at that moment, so a scheme change needs a new
    // one.
    kit::onSchemeChange(this, [this] { restyleMenu(); });
  }

  void refresh() {
    const QString agents = state_.agentsLine(server());
    agents_->setText(agents);
    // Hidden when no agent shares the server, so that the row keeps no blank line.
    agents_->setVisible(!agents.isEmpty());
    setStatus(state_.statusLine(server()), state_.statusConnected(server()));
    AuthenticationState::SharedAction action = state_.sharedAction(server());
    using Kind = AuthenticationState::SharedAction::Kind;
    // For an action of kind nothing both flags are false, and neither progress nor button is asked
    // for.
    showAction(action.kind == Kind::progress, action.kind == Kind::button, action.title, action.prominent);
  }

private:
  void restyleMenu() {
    menuButton_->setIcon(kit::Symbols::icon(QStringLiteral("slider.horizontal.3"), kit::Color::muted(), 18));
  }

  AuthenticationState& state_;
  kit::ToneLabel* agents_;
  QToolButton* menuButton_;
};

AuthenticationView::AuthenticationView(Library library, std::vector<Item> servers, bool working, LoginServices services,
                                       QWidget* parent)
    : QWidget(parent), state_(new AuthenticationState(std::move(library), std::move(servers), services, this)) {
  // Set before the signals are connected below, so the starting value isn't reported back to the
  // owner as a change.
  state_->setWorking(working);
  // The cards' shadow margins (5) and the list's inset (3) bring their edges in line with the text above.
  auto* page = new QVBoxLayout(this);
  // The header sits at 16 + 8 = 24 from the left. A card's visible edge gets there as 16 + 3 + 5,
  // from the page margin, the list inset and the shadow margin.
  page->setContentsMargins(16, 20, 16, 0);
  page->setSpacing(16);
  auto* top = new QVBoxLayout;
  top->setContentsMargins(8, 0, 8, 0);
  top->setSpacing(16);
  page->addLayout(top);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(new kit::SymbolGlyph(QStringLiteral("point.3.connected.trianglepath.dotted"), 17,
                                         [] { return kit::Color::ink(); }),
                    0, Qt::AlignVCenter);
  auto* title = new kit::ToneLabel(QStringLiteral("Gateway local"));
  title->setFont(kit::textFont(kit::TextStyle::headline));
  header->addWidget(title, 0, Qt::AlignVCenter);
  header->addStretch(1);
  progress_ = new kit::ProgressLine;
  progress_->setObjectName(QStringLiteral("headerProgress"));
  header->addWidget(progress_, 0, Qt::AlignVCenter);
  verify_ = new QPushButton(QStringLiteral("Verificar logins"));
  verify_->setObjectName(QStringLiteral("verifyButton"));
  kit::ActionStyle::apply(verify_, false);
  kit::ActionStyle::setSymbol(verify_, QStringLiteral("arrow.clockwise"));
  connect(verify_, &QPushButton::clicked, state_, &AuthenticationState::verify);
  header->addWidget(verify_, 0, Qt::AlignVCenter);
  // The progress text takes the button's place without moving the page below it.
  progress_->setMinimumHeight(verify_->sizeHint().height());
  top->addLayout(header);

  auto* explanation = new kit::ToneLabel(QString(), kit::ToneLabel::Tone::muted);
  explanation->setObjectName(QStringLiteral("explanation"));
  explanation->setFont(kit::textFont(kit::TextStyle::body));
  explanation->setSpacedText(QStringLiteral("Entre uma vez por serviço neste computador. Os agentes indicados "
                                            "compartilham a conta e mantêm suas permissões individuais."),
                             3);
  top->addWidget(explanation);

  problem_ = new kit::Notice(QString(), false);
  problem_->setObjectName(QStringLiteral("problemNotice"));
  top->addWidget(problem_);
  message_ = new kit::Notice(QString(), true);
  message_->setObjectName(QStringLiteral("messageNotice"));
  top->addWidget(message_);

  empty_ = new EmptyState(QStringLiteral("Nenhum servidor HTTP sem token"), QStringLiteral("powerplug"),
                          QStringLiteral("Servidores locais ou com token usam as variáveis de ambiente do agente."));
  empty_->setObjectName(QStringLiteral("emptyState"));
  // Has the same stretch as the scroll area below. refreshView() shows one of the two, and that
  // one fills the rest of the page.
  page->addWidget(empty_, 1);

  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("loginList"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, which fits with the horizontal scroll bar being
  // switched off.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  content_ = new QWidget;
  content_->setAutoFillBackground(false);
  auto* list = new QVBoxLayout(content_);
  list->setContentsMargins(3, 3, 3, 3);
  list->setSpacing(16);
  card_ = new kit::RaisedSurface(12);
  card_->setObjectName(QStringLiteral("sharedCard"));
  cardLayout_ = new QVBoxLayout(card_);
  cardLayout_->setContentsMargins(0, 0, 0, 0);
  cardLayout_->setSpacing(0);
  list->addWidget(card_);
  // The groups have a layout of their own, so replacing them leaves the shared card above and the
  // stretch below in place.
  groupsLayout_ = new QVBoxLayout;
  groupsLayout_->setContentsMargins(0, 0, 0, 0);
  groupsLayout_->setSpacing(16);
  list->addLayout(groupsLayout_);
  // Takes up the spare height, so a short list stays at the top.
  list->addStretch(1);
  scroll_->setWidget(content_);
  scroll_->viewport()->setAutoFillBackground(false);
  page->addWidget(scroll_, 1);

  connect(state_, &AuthenticationState::changed, this, &AuthenticationView::refreshView);
  connect(state_, &AuthenticationState::groupsChanged, this, &AuthenticationView::rebuildGroups);
  connect(state_, &AuthenticationState::workingChanged, this, &AuthenticationView::workingChanged);
  connect(state_, &AuthenticationState::configure, this, &AuthenticationView::configure);
  // Signals sent before the connections were made are lost, so the first rows and texts are set up
  // by hand. There are no groups yet; they come with the first routing.
  rebuildRows();
  refreshView();
}

void AuthenticationView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the page appears, but start() acts only on the first one.
  state_->start();
}

void AuthenticationView::setServers(std::vector<Item> servers) {
  std::vector<std::string> before;
  // Ids are collected before the call because the state replaces its list in it.
  for (const Item& server : state_->servers()) before.push_back(server.id());
  state_->setServers(std::move(servers));
  std::vector<std::string> after;
  for (const Item& server : state_->servers()) after.push_back(server.id());
  // An edit that keeps ids and order keeps the row widgets and only hands them the new items.
  // Going from ids 1, 2 to 2, 1 rebuilds them.
  if (before != after) rebuildRows();
  else
    for (std::size_t index = 0; index < rows_.size(); ++index) rows_[index]->setServer(state_->servers()[index]);
  // Needed even though the state may have signalled already: that happened before the rows got
  // their new items, and with unchanged versions it sends nothing.
  refreshView();
}

void AuthenticationView::rebuildRows() {
  // Cleared first, so that no refresh can reach a row that is being removed.
  rows_.clear();
  // takeAt() passes ownership of the layout item only, so the widget and the item are disposed of
  // separately. This removes the dividers along with the rows.
  while (QLayoutItem* item = cardLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
  const std::vector<Item>& servers = state_->servers();
  for (std::size_t index = 0; index < servers.size(); ++index) {
    // Three servers with different ids give row, divider, row, divider, row. A row with the same
    // id as the first gets no divider.
    if (index > 0 && servers[index].id() != servers.front().id()) {
      auto* divider = new kit::Hairline;
      divider->setInset(72);
      cardLayout_->addWidget(divider);
    }
    auto* row = new SharedRow(*state_, servers[index], card_);
    cardLayout_->addWidget(row);
    rows_.push_back(row);
  }
}

void AuthenticationView::rebuildGroups() {
  // Out of the page at once; deleted later, since one of them may be sending the signal that got here.
  for (DirectLogins* group : groups_) {
    group->hide();
    group->setParent(nullptr);
    group->deleteLater();
  }
  groups_.clear();
  // The state has already filled its list with the new groups when it emits groupsChanged().
  for (DirectLoginsState* group : state_->groups()) {
    auto* view = new DirectLogins(*group, content_);
    groupsLayout_->addWidget(view);
    groups_.push_back(view);
  }
  // Gives the new views their first content and applies the current lock to the page.
  refreshView();
}

void AuthenticationView::refreshView() {
  // The same flag decides both, so either the progress line or the button is visible. Whenever it
  // is true, headerActivity() has a text to show.
  const bool locked = state_->locked();
  const QString activity = state_->headerActivity();
  progress_->setVisible(locked);
  progress_->setText(activity);
  verify_->setVisible(!locked);
  verify_->setEnabled(!state_->servers().empty());

  problem_->setVisible(state_->problem().has_value());
  // Without a value the notice is hidden and simply keeps its old text.
  if (state_->problem()) problem_->setText(*state_->problem());
  message_->setVisible(state_->message().has_value());
  if (state_->message()) message_->setText(*state_->message());

  const bool empty = state_->servers().empty();
  empty_->setVisible(empty);
  scroll_->setVisible(!empty);
  // Disabling the content covers the rows and groups together, while the scroll area itself stays
  // enabled and can still be scrolled during a login.
  content_->setEnabled(!locked);
  for (SharedRow* row : rows_) row->refresh();
  for (DirectLogins* group : groups_) group->refresh();
}

}  // namespace quillbay::app
