/*
 * Builds one of two faces, access controls or gateway activity, and keeps the access controls in
 * step with the page's draft. An edit goes round in a loop: a control's handler copies the
 * settings, changes one field and gives the copy to the page, whose changed signal leads through
 * render() to refresh(), which sets the controls from the draft. Building and filling are separate
 * steps: the face is made with blank switches, counts and tool section, and refresh() fills them
 * in. Changing face discards the old widgets, so the pointers and maps to them are emptied before
 * the new face is made.
 */
#include "app/screens/access/AgentSettings.h"

#include "app/kit/Hairline.h"
#include "app/kit/Kit.h"
#include "app/kit/Retire.h"
#include "app/kit/Switch.h"
#include "app/kit/SymbolLabel.h"
#include "app/kit/Text.h"
#include "app/screens/access/ToolRules.h"
#include "app/screens/activity/ActivityView.h"
#include "app/screens/agents/AgentPageState.h"
#include "app/support/Strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillbay::app {

using namespace accessRules;

AgentSettings::AgentSettings(AgentPageState& page, QWidget* parent)
    : QWidget(parent), page_(page), shownActivity_(page.activity()) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  faces_ = new kit::ChoiceBar(
      {{false, "Acesso", "slider.horizontal.3"}, {true, "Atividade do gateway", "waveform.path.ecg"}});
  faces_->setAccessibleName("Seção");
  // Set before the connection below, so showing the initial face cannot come back to the page as a
  // choice by the user.
  faces_->setSelection(shownActivity_);
  connect(faces_, &kit::ChoiceBar::selectionChanged, this,
          [this](const QVariant& value) { page_.setActivity(value.toBool()); });
  column->addWidget(faces_, 0, Qt::AlignLeft);
  faceSlot_ = new QVBoxLayout;
  column->addLayout(faceSlot_, 1);
  connect(&page_, &AgentPageState::changed, this, &AgentSettings::render);
  showFace();
}

// The page leaving the editor removes these settings after this signal: until then it holds nothing to show.
void AgentSettings::render() {
  if (!page_.editing()) return;
  if (page_.activity() != shownActivity_) {
    shownActivity_ = page_.activity();
    faces_->setSelection(shownActivity_);
    showFace();
    // showFace() has already run refresh() if the new face is the access one, and the activity
    // face has no controls to bring up to date.
    return;
  }
  refresh();
}

// Valid only while the page is editing an agent, which render() checks first. The reference is to
// the page's own draft, so handlers copy it before changing anything.
const AgentAccess& AgentSettings::settings() const { return page_.editing()->settings; }

// The page keeps each edit and says so; render() brings the controls to it.
void AgentSettings::edit(const AgentAccess& settings) { page_.setSettings(settings); }

void AgentSettings::editCLI(const QString& path) { page_.setGatewayCLI(path); }

// Null for an unknown item, and for every item while the activity face shows, since showFace()
// empties the map.
QAbstractButton* AgentSettings::itemSwitch(Kind kind, const std::string& name) const {
  auto found = resources_.find({kind, name});
  return found == resources_.end() ? nullptr : found->second.toggle;
}

// The application's own server is no library item, so its group has its own pointer instead of an
// entry in the map. Null means the group is not shown at present.
ToolRules* AgentSettings::toolRules(const std::string& server) const {
  if (server == ownServer) return ownRules_;
  auto found = serverRules_.find(server);
  return found == serverRules_.end() ? nullptr : found->second;
}

QLabel* AgentSettings::count(Kind kind) const {
  auto found = counts_.find(kind);
  return found == counts_.end() ? nullptr : found->second;
}

// Each face is made anew when it shows: the activity reloads, and the tool groups start collapsed.
void AgentSettings::showFace() {
  kit::retire(face_);
  activityView_ = nullptr;
  // This null also tells refresh() that there is no access face to update.
  gatewaySwitch_ = nullptr;
  directText_ = nullptr;
  gatewayPart_ = nullptr;
  gatewayTool_ = nullptr;
  // With the old value kept, buildGatewayTool() would see the form it wants as already built and
  // leave the new face's section empty.
  gatewayToolShipped_.reset();
  pathField_ = nullptr;
  cache_ = nullptr;
  ownRulesSlot_ = nullptr;
  ownRules_ = nullptr;
  resources_.clear();
  serverRules_.clear();
  counts_.clear();
  if (shownActivity_) {
    activityView_ = new ActivityView(page_.library(), page_.editing()->agent(), page_.services().tasks);
    face_ = activityView_;
  } else {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(accessFace());
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the widget's background filling on.
    scroll->widget()->setAutoFillBackground(false);
    face_ = scroll;
    // Only now do the switches, counts, tool section and tool groups get their state; accessFace()
    // must have made them first.
    refresh();
  }
  faceSlot_->addWidget(face_);
}

QWidget* AgentSettings::accessFace() {
  auto* face = new QWidget;
  auto* column = new QVBoxLayout(face);
  column->setContentsMargins(3, 3, 3, 3);
  column->setSpacing(16);
  column->addWidget(connection());
  // A kind with no items gives null, and then there is no card for it.
  if (QWidget* servers = resources(Kind::mcps)) column->addWidget(servers);
  if (QWidget* skills = resources(Kind::skills)) column->addWidget(skills);
  column->addWidget(kit::text("Alterações valem só para este agente neste computador. Cópias e servidores próprios do "
                              "agente continuam disponíveis.",
                              kit::TextStyle::callout, &kit::Color::muted, true));
  column->addStretch();
  return face;
}

QWidget* AgentSettings::connection() {
  auto* card = new kit::RaisedSurface(12);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  top->addWidget(kit::symbolLabel("point.3.connected.trianglepath.dotted", kit::Color::ink(), 16));
  top->addWidget(kit::text("Gateway local", kit::TextStyle::headline, &kit::Color::ink));
  top->addStretch();
  gatewaySwitch_ = new kit::Switch;
  gatewaySwitch_->setAccessibleName("Gateway local");
  connect(gatewaySwitch_, &QAbstractButton::toggled, this, [this](bool on) {
    // A full copy, so the page gets a complete policy in which only this field differs. The local
    // name hides the method, hence this->.
    AgentAccess settings = this->settings();
    settings.gateway = on;
    edit(settings);
  });
  top->addWidget(gatewaySwitch_);
  column->addLayout(top);

  directText_ =
      kit::text("Conexão direta pelo app, sem Node.js. Cada agente faz seu próprio login. Ative o gateway para "
                "compartilhar logins e controlar as ferramentas.",
                kit::TextStyle::body, &kit::Color::muted, true);
  column->addWidget(directText_);

  gatewayPart_ = new QWidget;
  auto* gateway = new QVBoxLayout(gatewayPart_);
  gateway->setContentsMargins(0, 0, 0, 0);
  gateway->setSpacing(12);
  gatewayTool_ = new QVBoxLayout;
  gatewayTool_->setSpacing(10);
  gateway->addLayout(gatewayTool_);
  gateway->addWidget(kit::divider());

  auto* cacheRow = new QHBoxLayout;
  cacheRow->addWidget(kit::text("Cache de leituras elegíveis", kit::TextStyle::body, &kit::Color::ink));
  cacheRow->addStretch();
  QList<kit::ChoiceBar::Segment> segments;
  for (const CacheChoice& choice : cacheChoices)
    segments.push_back({QVariant::fromValue<qlonglong>(choice.seconds), choice.label});
  cache_ = new kit::ChoiceBar(segments);
  cache_->setAccessibleName("Cache de leituras elegíveis");
  connect(cache_, &kit::ChoiceBar::selectionChanged, this, [this](const QVariant& value) {
    AgentAccess settings = this->settings();
    settings.cacheSeconds = value.toLongLong();
    edit(settings);
  });
  cacheRow->addWidget(cache_);
  gateway->addLayout(cacheRow);
  // Stays empty here; place() adds the own server's group when the gateway is on and takes it away
  // when it is off.
  ownRulesSlot_ = new QVBoxLayout;
  gateway->addLayout(ownRulesSlot_);
  column->addWidget(gatewayPart_);
  return card;
}

// The tool section in the form the current path calls for: the shipped tool, or an outside one.
void AgentSettings::buildGatewayTool() {
  const std::optional<ManagedGateway>& shipped = page_.shipped();
  const QString& path = page_.gatewayCLI();
  bool shippedInUse = usesShippedTool(shipped, path);
  // An empty optional equals neither true nor false, so the first call after showFace() always
  // builds. Later calls rebuild only when the form changes, for example when the path becomes
  // exactly the shipped one.
  if (gatewayToolShipped_ == shippedInUse) {
    // Typing comes back here through the page with the text the field already has. Setting it
    // again would move the cursor to the end at each keystroke, so only a path from elsewhere is
    // written.
    if (pathField_ && pathField_->text() != path) pathField_->setText(path);
    return;
  }
  gatewayToolShipped_ = shippedInUse;
  // takeAt() hands over the layout item but not its widget, so the two are disposed of separately.
  while (QLayoutItem* item = gatewayTool_->takeAt(0)) {
    kit::retire(item->widget());
    delete item;
  }
  // The shipped form has no field, and the check above must not reach the one just retired.
  pathField_ = nullptr;

  // Each line sits in a widget of its own so that the clearing loop finds it through
  // item->widget(); a bare nested layout would return null there and its controls would stay
  // behind.
  auto row = [this] {
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    gatewayTool_->addWidget(widget);
    return line;
  };
  if (shippedInUse) {
    QHBoxLayout* line = row();
    line->addWidget(kit::labelled("shippingbox", shippedToolLabel(*shipped), kit::TextStyle::body), 1);
    auto* choose = new QPushButton("Escolher CLI externa…");
    kit::ActionStyle::apply(choose);
    connect(choose, &QPushButton::clicked, &page_, &AgentPageState::chooseGatewayCLI);
    line->addWidget(choose);
    gatewayTool_->addWidget(
        kit::text("Ao revisar, o Quillbay instala o Node.js privado se necessário. A CLI e o Node.js "
                  "acompanham as atualizações do app.",
                  kit::TextStyle::callout, &kit::Color::muted, true));
    return;
  }
  // The way back is offered only when there is a shipped tool. Its button sets exactly the shipped
  // path, which makes usesShippedTool() true and switches the section to the other form.
  if (shipped) {
    QHBoxLayout* line = row();
    line->addWidget(kit::text("CLI externa · requer Node.js instalado", kit::TextStyle::body, &kit::Color::muted));
    line->addStretch();
    auto* useShipped = new QPushButton("Usar CLI do app");
    kit::ActionStyle::apply(useShipped);
    connect(useShipped, &QPushButton::clicked, this, [this] { editCLI(qt(page_.shipped()->path)); });
    line->addWidget(useShipped);
  }
  QHBoxLayout* line = row();
  // The path goes in through the constructor, before textChanged is connected, so building the
  // field makes no edit.
  pathField_ = new QLineEdit(path);
  pathField_->setPlaceholderText("/home/linuxbrew/.linuxbrew/bin/quillbay");
  pathField_->setAccessibleName("Caminho absoluto da CLI");
  pathField_->setFont(kit::monospaced(kit::TextStyle::body));
  // As typed, or as set through assistive technology: the plan gets the path unchanged. The refresh's
  // own setText brings the path the page already holds, which it leaves alone.
  connect(pathField_, &QLineEdit::textChanged, this, [this](const QString& path) { editCLI(path); });
  line->addWidget(pathField_, 1);
  auto* choose = new QPushButton("Escolher…");
  kit::ActionStyle::apply(choose);
  connect(choose, &QPushButton::clicked, &page_, &AgentPageState::chooseGatewayCLI);
  line->addWidget(choose);
}

// Makes the rows from the items present at this moment; refresh() updates these rows but adds
// none. The switches and the count stay blank until it runs.
QWidget* AgentSettings::resources(Kind kind) {
  std::vector<Item> ofKind = itemsOf(page_.items(), kind);
  if (ofKind.empty()) return nullptr;
  auto* card = new kit::RaisedSurface(12);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->addWidget(kit::labelled(kind == Kind::mcps ? "powerplug" : "square.stack.3d.up",
                                  kind == Kind::mcps ? "Servidores MCP" : "Skills", kit::TextStyle::headline),
                    1);
  QLabel* count = kit::text({}, kit::TextStyle::body, &kit::Color::muted);
  counts_[kind] = count;
  header->addWidget(count);
  column->addLayout(header);

  for (const Item& item : ofKind) {
    column->addWidget(kit::divider());
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    if (kind == Kind::mcps) row->addWidget(new kit::ProviderIcon(kit::provider::server(qt(item.summary)), 30));
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    QLabel* name = kit::text(qt(item.name), kit::TextStyle::body, &kit::Color::ink);
    QFont medium = name->font();
    medium.setWeight(QFont::Medium);
    name->setFont(medium);
    names->addWidget(name);
    QLabel* summary = kit::text(qt(item.summary), kit::TextStyle::callout, &kit::Color::muted);
    // Keeps a summary that looks like markup from being rendered as rich text.
    summary->setTextFormat(Qt::PlainText);
    summary->setMinimumWidth(1);  // one line, cut rather than widening the card
    names->addWidget(summary);
    row->addLayout(names, 1);
    auto* toggle = new kit::Switch(kit::Switch::Size::small);
    toggle->setAccessibleName(qt(item.name));
    // The handler needs its own copy, because ofKind is gone once this method returns.
    std::string itemName = item.name;
    connect(toggle, &QAbstractButton::toggled, this, [this, kind, itemName](bool on) {
      AgentAccess settings = this->settings();
      // Qualified because inside a widget class the plain name finds QWidget::setEnabled first;
      // the same goes for isEnabled() in refresh().
      accessRules::setEnabled(kind == Kind::mcps ? settings.disabledServers : settings.disabledSkills, itemName, on);
      edit(settings);
    });
    row->addWidget(toggle);
    column->addLayout(row);
    // An empty place right under the row, where place() can later insert this server's group
    // without disturbing the other rows.
    auto* rulesSlot = new QVBoxLayout;
    column->addLayout(rulesSlot);
    // The kind is part of the key, so a server and a skill with the same name keep separate
    // switches.
    resources_[{kind, item.name}] = Resource{toggle, rulesSlot};
  }
  return card;
}

// Creates, removes or updates one group. The slot is a reference to the caller's pointer, so it is
// null exactly when no group exists; hidden and absent needs no work.
void AgentSettings::place(ToolRules*& slot, QVBoxLayout* layout, int index, bool shown, const std::string& server) {
  if (shown && !slot) {
    slot = new ToolRules(server, settings().denied);
    connect(slot, &ToolRules::deniedChanged, this, [this](const Denied& denied) {
      AgentAccess settings = this->settings();
      // Replaces the whole map, not just this server's entry. That works because refresh() gives
      // every other shown group the new map: after x is blocked on one server, an edit on another
      // already contains x.
      settings.denied = denied;
      edit(settings);
    });
    layout->insertWidget(index, slot);
  } else if (!shown && slot) {
    kit::retire(slot);
    slot = nullptr;
  } else if (slot) {
    // Updates the existing group instead of making a new one, so it stays expanded and keeps a
    // half-typed name.
    slot->setDenied(settings().denied);
  }
}

// Brings the access face's controls to the draft and path; tool groups come and go with their rule.
void AgentSettings::refresh() {
  if (!gatewaySwitch_) return;
  const AgentAccess& settings = this->settings();
  {
    // Otherwise setChecked() would emit toggled, and its handler would send the page an edit while
    // this method is still reading the draft by reference.
    QSignalBlocker blocker(gatewaySwitch_);
    gatewaySwitch_->setChecked(settings.gateway);
  }
  directText_->setVisible(!settings.gateway);
  gatewayPart_->setVisible(settings.gateway);
  buildGatewayTool();
  cache_->setSelection(QVariant::fromValue<qlonglong>(settings.cacheSeconds));
  place(ownRules_, ownRulesSlot_, 0, settings.gateway, ownServer);

  for (auto& [key, resource] : resources_) {
    const auto& [kind, name] = key;
    const std::vector<std::string>& disabled = kind == Kind::mcps ? settings.disabledServers : settings.disabledSkills;
    QSignalBlocker blocker(resource.toggle);
    resource.toggle->setChecked(accessRules::isEnabled(disabled, name));
    if (kind == Kind::mcps) {
      // showsToolRules() looks only at the kind and name, so an item with nothing else filled in
      // is enough.
      Item server{};
      server.kind = kind;
      server.name = name;
      // Adds a null entry when there is none, giving place() a pointer to fill. If it is still
      // null afterwards the entry is erased, so the map lists only groups that exist.
      ToolRules*& rules = serverRules_[name];
      place(rules, resource.rulesSlot, 0, showsToolRules(server, settings), name);
      if (!rules) serverRules_.erase(name);
    }
  }
  for (auto& [kind, label] : counts_)
    label->setText(
        countText(page_.items(), kind, kind == Kind::mcps ? settings.disabledServers : settings.disabledSkills));
}

}  // namespace quillbay::app
