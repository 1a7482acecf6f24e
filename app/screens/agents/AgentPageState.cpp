#include "agents/AgentPageState.h"

#include "activity/Background.h"
#include "agents/Placement.h"
#include "support/Settings.h"

#include <algorithm>

using namespace quillbay;

AgentSetup AgentSetup::standard(const Library& library, std::filesystem::path helper) {
  return AgentSetup{std::move(helper), runningExecutable(), runningAsAppImage(), GatewaySearch::standard(library.user())};
}

AgentPageState::AgentPageState(Library library, Settings& settings, AgentSetup setup, QObject* parent)
    : QObject(parent), library_(std::move(library)), settings_(settings), setup_(std::move(setup)) {}

AgentPageState::Screen AgentPageState::screen() const {
  if (review_) return Screen::review;
  if (editing_) return Screen::editor;
  return Screen::list;
}

bool AgentPageState::modified() const {
  if (!editing_) return false;
  if (editing_->settings != originalSettings_) return true;
  return gatewayCLI_ != originalCLI_;
}

QString AgentPageState::progressLabel() const {
  return preparing_ ? QStringLiteral("Preparando a CLI e o Node.js…") : QStringLiteral("Atualizando integração…");
}

void AgentPageState::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged(busy);
  emit changed();
}

void AgentPageState::setHasChanges(bool hasChanges) {
  if (hasChanges_ == hasChanges) return;
  hasChanges_ = hasChanges;
  emit hasChangesChanged(hasChanges);
}

void AgentPageState::setRequestedAgent(std::optional<Agent> agent) {
  if (requestedAgent_ == agent) return;
  requestedAgent_ = agent;
  emit requestedAgentChanged(agent);
}

void AgentPageState::setSettings(const AgentAccess& settings) {
  if (!editing_ || editing_->settings == settings) return;
  editing_->settings = settings;
  update();
}

void AgentPageState::setGatewayCLI(const QString& path) {
  if (gatewayCLI_ == path) return;
  gatewayCLI_ = path;
  update();
}

void AgentPageState::setActivity(bool activity) {
  if (activity_ == activity) return;
  activity_ = activity;
  update();
}

void AgentPageState::shown() {
  if (!requestedAgent_) return;
  Agent agent = *requestedAgent_;
  configure(agent, false);
  setRequestedAgent(std::nullopt);
}

void AgentPageState::configure(Agent agent, bool activity) {
  setBusy(true);
  message_.reset();
  problem_.reset();
  update();
  runInBackground(
      this,
      [library = library_, agent] {
        AccessDraft draft = library.access(agent, true);
        const Kind kinds[] = {Kind::skills, Kind::mcps};
        return std::pair{std::move(draft), library.items(kinds)};
      },
      [this, agent, activity](Outcome<std::pair<AccessDraft, std::vector<Item>>> outcome) {
        if (!outcome.value) return fail(outcome.error);
        auto& [draft, items] = *outcome.value;
        // Stable: a skill and a server of one name keep the store's order, newest first.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
        items_ = std::move(items);
        QVariant remembered = settings_.value(QString::fromStdString(gatewaySettingKey(agent)));
        std::optional<std::string> path;
        if (remembered.isValid()) path = remembered.toString().toStdString();
        gatewayCLI_ = QString::fromStdString(library_.suggestedGatewayPath(path, setup_.gateways));
        // The loaded settings, not the stored original: a suggested gateway is not an edit.
        originalSettings_ = draft.settings;
        originalCLI_ = gatewayCLI_;
        activity_ = activity;
        editing_ = std::move(draft);
        endBusy();
        update();
      });
}

void AgentPageState::preview(Agent agent, bool disconnect) {
  setBusy(true);
  message_.reset();
  problem_.reset();
  // Edits made while the preview runs do not reach it.
  std::optional<AccessDraft> draft = editing_;
  QString gatewayCLI = gatewayCLI_;
  update();

  if (!disconnect && runsFromTemporaryMount(setup_.executable, setup_.appImage)) return fail(temporaryMountRefusal);

  const std::optional<ManagedGateway>& shipped = setup_.gateways.shipped;
  bool prepares = !disconnect && draft && draft->settings.gateway && shipped &&
                  shipped->path == gatewayCLI.toStdString();
  if (!prepares) return plan(agent, disconnect, std::move(draft), gatewayCLI);

  preparing_ = true;
  update();
  runInBackground(
      this,
      [tool = *shipped] {
        tool.prepare();
        return true;
      },
      [this, agent, disconnect, draft, gatewayCLI](Outcome<bool> outcome) {
        preparing_ = false;
        if (!outcome.value) return fail(outcome.error);
        update();
        plan(agent, disconnect, draft, gatewayCLI);
      });
}

void AgentPageState::plan(Agent agent, bool disconnect, std::optional<AccessDraft> draft, QString gatewayCLI) {
  runInBackground(
      this,
      [library = library_, agent, helper = setup_.helper, disconnect, draft = std::move(draft),
       path = gatewayCLI.toStdString()] { return library.plan(agent, helper, disconnect, draft, path); },
      [this](Outcome<AgentPlan> outcome) {
        if (!outcome.value) return fail(outcome.error);
        review_ = std::move(*outcome.value);
        endBusy();
        update();
      });
}

void AgentPageState::applyReview() {
  if (!review_) return;
  AgentPlan plan = *review_;
  setBusy(true);
  problem_.reset();
  update();
  runInBackground(
      this,
      [library = library_, plan] {
        library.apply(plan);
        return true;
      },
      [this, plan](Outcome<bool> outcome) {
        if (!outcome.value) return fail(outcome.error);  // the review stays for "Voltar" or another try
        if (!plan.disconnect && plan.access.gateway)
          settings_.setValue(QString::fromStdString(gatewaySettingKey(plan.agent)),
                             QString::fromStdString(plan.command));
        editing_.reset();
        review_.reset();
        message_ = QStringLiteral("Integração atualizada. Reinicie ") + QString::fromUtf8(title(plan.agent)) + '.';
        endBusy();
        update();
      });
}

void AgentPageState::leaveEditor() {
  if (modified()) {
    discard_ = true;
  } else {
    editing_.reset();
    problem_.reset();
  }
  update();
}

void AgentPageState::discardAndLeave() {
  discard_ = false;
  editing_.reset();
  problem_.reset();
  update();
}

void AgentPageState::keepEditing() {
  discard_ = false;
  update();
}

void AgentPageState::closeReview() {
  review_.reset();
  problem_.reset();
  update();
}

void AgentPageState::fail(const QString& problem) {
  problem_ = problem;
  preparing_ = false;
  endBusy();
  update();
}

void AgentPageState::endBusy() {
  if (!busy_) return;
  busy_ = false;
  emit busyChanged(false);
}

void AgentPageState::update() {
  bool now = modified();
  if (now != lastModified_) {
    lastModified_ = now;
    setHasChanges(now);
  }
  emit changed();
}
