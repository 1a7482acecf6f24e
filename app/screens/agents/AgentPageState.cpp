/*
 * Drives the agents page from the list through the editor to the review and back. Configuring,
 * previewing and applying follow one pattern: mark the page busy, clear the old problem, give a
 * background task copies of the page's data, then store the result in a callback that ends busy
 * and signals a redraw. Their failures all end in fail(). The visible screen is never stored; it
 * follows from whether a review or a draft is held.
 */
#include "app/screens/agents/AgentPageState.h"

#include "app/screens/agents/Placement.h"
#include "app/support/BundledGateway.h"
#include "app/support/InstallLayout.h"
#include "app/support/Settings.h"
#include "app/support/TaskRunner.h"

#include <algorithm>

namespace quillbay::app {

AgentSetup AgentSetup::standard(const Library& library) {
  const InstallLayout& layout = InstallLayout::current();
  return AgentSetup{layout.mcpServer().toStdString(), layout.executable().toStdString(),
                    runningAsAppImage(library.host()),
                    GatewaySearch::standardFolders(library.user())};  // the shipped tool is read off the main thread
}

AgentPageState::AgentPageState(Library library, AgentServices services, AgentSetup setup, QObject* parent)
    : QObject(parent), library_(std::move(library)), services_(services), setup_(std::move(setup)) {}

// The review is tested first because the draft stays held beneath it. Closing a review therefore
// returns to the editor, or to the list when the plan was made with no draft open.
AgentPageState::Screen AgentPageState::screen() const {
  if (review_) return Screen::review;
  if (editing_) return Screen::editor;
  return Screen::list;
}

// Compares values, not a record of edits: changing a setting and changing it back leaves the draft
// unmodified.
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

// Ignored when no draft is open. Equal settings return early, so writing back an unchanged value
// causes no redraw.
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

const FilePickerRequest AgentPageState::toolRequest{
    false,
    QStringLiteral("Escolher"),
    QStringLiteral("Selecione o executável quillbay instalado neste computador."),
    {}};

// A cancelled panel leaves the path as it was; the chosen file is taken as it is, not checked here.
void AgentPageState::chooseGatewayCLI() {
  if (std::optional<QString> path = services_.picker.choose(toolRequest)) setGatewayCLI(*path);
}

void AgentPageState::shown() {
  loadConnections();
  if (!requestedAgent_) return;
  Agent agent = *requestedAgent_;
  configure(agent, false);
  // Cleared once used, or the same agent would open again the next time the page shows.
  setRequestedAgent(std::nullopt);
}

void AgentPageState::loadConnections() {
  // Cancelled first so that a slow earlier read cannot overwrite the result of this one.
  connectionRead_.cancel();
  connectionRead_ = services_.tasks.run(
      this,
      [library = library_](std::stop_token) {
        Connections states{};
        for (std::size_t i = 0; i < allAgents.size(); ++i) states[i] = library.connected(allAgents[i]);
        return states;
      },
      [this](Connections states) {
        // The first result always differs from the empty optional, so it is signalled even when no
        // agent is connected.
        if (connections_ == states) return;
        connections_ = states;
        emit changed();
      },
      [](const QString&) {});  // an existence test fails only when memory runs out: the last states stay
}

void AgentPageState::configure(Agent agent, bool activity) {
  startBusy();
  message_.reset();
  problem_.reset();
  update();
  QVariant stored = services_.settings.value(QString::fromStdString(gatewaySettingKey(agent)));
  std::optional<std::string> remembered;
  // A key that was never stored stays nullopt, which keeps it apart from a stored empty path.
  if (stored.isValid()) remembered = stored.toString().toStdString();
  services_.tasks.run(
      this,
      // The shipped tool's files and the folders of an installed one are looked at here too.
      [library = library_, agent, remembered, &gateway = services_.gateway,
       folders = setup_.gatewayFolders](std::stop_token) {
        AccessDraft draft = library.access(agent, true);
        const Kind kinds[] = {Kind::skills, Kind::mcps};
        std::vector<Item> items = library.items(kinds);
        std::optional<ManagedGateway> shipped = gateway.bundled();
        std::string path = library.suggestedGatewayPath(remembered, GatewaySearch{shipped, folders});
        return Loaded{std::move(draft), std::move(items), std::move(shipped), std::move(path)};
      },
      [this, activity](Loaded loaded) { openEditor(std::move(loaded), activity); },
      [this](const QString& problem) { fail(problem); });
}

void AgentPageState::openEditor(Loaded loaded, bool activity) {
  // These names refer to the members of `loaded` in declaration order, so the moves below empty
  // `loaded` itself.
  auto& [draft, items, shipped, path] = loaded;
  shipped_ = std::move(shipped);
  // Stable: a skill and a server of one name keep the store's order, newest first.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
  items_ = std::move(items);
  gatewayCLI_ = QString::fromStdString(path);
  // The loaded settings, not the stored original: a suggested gateway is not an edit.
  originalSettings_ = draft.settings;
  originalCLI_ = gatewayCLI_;
  activity_ = activity;
  // The draft is moved only now because its settings had to be copied as the originals first.
  editing_ = std::move(draft);
  endBusy();
  update();
}

// Runs one or two tasks: the gateway's preparation when it is needed, then plan(). Busy stays on
// across both and ends in plan()'s callback or in fail().
void AgentPageState::preview(Agent agent, bool disconnect) {
  startBusy();
  message_.reset();
  problem_.reset();
  // Edits made while the preview runs do not reach it.
  std::optional<AccessDraft> draft = editing_;
  QString gatewayCLI = gatewayCLI_;
  update();

  // Only connecting is refused here; a disconnect goes on. fail() also ends the busy state started
  // above.
  if (!disconnect && runsFromTemporaryMount(setup_.executable, setup_.appImage)) return fail(temporaryMountRefusal);

  std::optional<ManagedGateway> tool = shipped();
  // Only the shipped tool, chosen by its exact path, is prepared; an outside one never is.
  bool prepares = !disconnect && draft && draft->settings.gateway && tool && tool->path == gatewayCLI.toStdString();
  if (!prepares) return plan(agent, disconnect, std::move(draft), gatewayCLI);

  // Switches progressLabel() to the preparation text. The success callback and fail() both switch
  // it back.
  preparing_ = true;
  update();
  services_.tasks.run(
      this,
      [&gateway = services_.gateway, tool = *tool](std::stop_token stop) { gateway.prepare(tool, std::move(stop)); },
      [this, agent, disconnect, draft, gatewayCLI] {
        preparing_ = false;
        update();
        plan(agent, disconnect, draft, gatewayCLI);
      },
      [this](const QString& problem) { fail(problem); });
}

// Expects busy to be on already, since preview() starts it. The draft is passed in rather than
// read from editing_, so the plan matches what was held when the preview began.
void AgentPageState::plan(Agent agent, bool disconnect, std::optional<AccessDraft> draft, QString gatewayCLI) {
  services_.tasks.run(
      this,
      [library = library_, agent, helper = setup_.helper, disconnect, draft = std::move(draft),
       path = gatewayCLI.toStdString()](std::stop_token) {
        return library.plan(agent, helper, disconnect, draft, path);
      },
      [this](AgentPlan plan) {
        // Holding a plan is what makes screen() answer `review`; editing_ is left alone.
        review_ = std::move(plan);
        endBusy();
        update();
      },
      [this](const QString& problem) { fail(problem); });
}

void AgentPageState::applyReview() {
  if (!review_) return;
  // Copied because the success callback still needs the plan after it has cleared review_.
  AgentPlan plan = *review_;
  startBusy();
  problem_.reset();
  update();
  services_.tasks.run(
      this, [library = library_, plan](std::stop_token) { library.apply(plan); },
      [this, plan] {
        // Stored only once the apply has succeeded, under the key configure() reads, so the next
        // editor is offered this command. A disconnect leaves the stored path as it was.
        if (!plan.disconnect && plan.access.gateway)
          services_.settings.setValue(QString::fromStdString(gatewaySettingKey(plan.agent)),
                                      QString::fromStdString(plan.command));
        // The list shows the outcome at once; the read that follows confirms it.
        if (connections_)
          (*connections_)[std::ranges::find(allAgents, plan.agent) - allAgents.begin()] = !plan.disconnect;
        loadConnections();
        // Both must go for screen() to fall back to the list; with the draft gone, the update()
        // below also clears hasChanges.
        editing_.reset();
        review_.reset();
        message_ = QStringLiteral("Integração atualizada. Reinicie ") + QString::fromUtf8(title(plan.agent)) + '.';
        endBusy();
        update();
      },
      // The review stays, for "Voltar" or another try; the core has restored the files.
      [this](const QString& problem) { fail(problem); });
}

// With changes pending only the question is raised: the draft stays whole until discardAndLeave()
// drops it or keepEditing() withdraws the question.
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

// The draft is not touched, so the edits are still there when the editor returns.
void AgentPageState::closeReview() {
  review_.reset();
  problem_.reset();
  update();
}

// Shared end of the failed operations. It keeps the draft and the review, so the user stays on the
// same screen with the problem shown. preparing_ is cleared here because a failed preparation
// never reaches its success callback.
void AgentPageState::fail(const QString& problem) {
  problem_ = problem;
  preparing_ = false;
  endBusy();
  update();
}

void AgentPageState::startBusy() {
  if (busy_) return;
  busy_ = true;
  emit busyChanged(true);
}

void AgentPageState::endBusy() {
  if (!busy_) return;
  busy_ = false;
  emit busyChanged(false);
}

// lastModified_ is kept apart from hasChanges_, which setHasChanges() can also set from outside:
// such a value stands until `modified` itself flips.
void AgentPageState::update() {
  bool now = modified();
  if (now != lastModified_) {
    lastModified_ = now;
    setHasChanges(now);
  }
  // Sent even when `modified` is unchanged, since callers also use this to announce messages,
  // problems and busy changes.
  emit changed();
}

}  // namespace quillbay::app
