#include "app/window/Screens.h"

#include "app/screens/agents/AgentView.h"
#include "app/screens/editor/Editor.h"
#include "app/screens/import/Marketplace.h"
#include "app/screens/item/DocumentView.h"
#include "app/screens/logins/AuthenticationView.h"
#include "app/screens/sync/SyncView.h"
#include "app/screens/usage/UsageView.h"
#include "core/store/MemoryLinks.h"

#include <QDialog>

#include <unordered_set>

namespace quillbay::app {

// The memories a memory's page can reach: those it links to and those that link to it, in the
// library's order. The page reads the library's items only to resolve these, so it gets them alone
// rather than its own copy of every item each time the selection moves.
std::vector<quillbay::Item> relatedMemories(const quillbay::Item& item, const std::vector<quillbay::Item>& items) {
  const quillbay::MemoryReferences found = quillbay::memoryReferences(item, items, quillbay::SelfLink::counted);
  std::unordered_set<const quillbay::Item*> reached(found.backlinks.begin(), found.backlinks.end());
  for (const quillbay::MemoryReferences::Link& link : found.links)
    if (link.memory) reached.insert(link.memory);
  std::vector<quillbay::Item> related;
  for (const quillbay::Item& candidate : items)
    if (reached.contains(&candidate)) related.push_back(candidate);
  return related;
}

QWidget* AppScreens::itemPage(const ItemPageInputs& inputs, QWidget* parent) {
  auto* page = new DocumentView(inputs.item, relatedMemories(inputs.item, *inputs.items),
                                {services_.settings, services_.tasks, services_.opener, services_.clock}, parent);
  QObject::connect(page, &DocumentView::navigate, page, inputs.navigate);
  QObject::connect(page, &DocumentView::edit, page, inputs.edit);
  QObject::connect(page, &DocumentView::reveal, page, inputs.reveal);
  QObject::connect(page, &DocumentView::deleteRequested, page, inputs.remove);
  QObject::connect(page, &DocumentView::authenticate, page, inputs.authenticate);
  return page;
}

bool AppScreens::updateItemPage(QWidget* page, const ItemPageInputs& inputs) {
  // The page's actions hold the item it was built for: a newer copy needs a fresh page, while the
  // memories its links reach are drawn again in place.
  auto* document = qobject_cast<DocumentView*>(page);
  if (!document || document->item() != inputs.item) return false;
  document->follow(inputs.item, relatedMemories(inputs.item, *inputs.items));
  return true;
}

QDialog* AppScreens::editor(const EditorInputs& inputs, QWidget* parent) {
  auto* sheet = new Editor(inputs.library, inputs.original, services_.tasks, parent);
  QObject::connect(sheet, &Editor::didSave, sheet, inputs.didSave);
  return sheet;
}

QDialog* AppScreens::marketplace(const MarketplaceInputs& inputs, QWidget* parent) {
  auto* sheet = new Marketplace(inputs.library, inputs.kind, inputs.installed, services_.tasks, {}, parent);
  std::function<void(const std::string&)> added = inputs.added;
  QObject::connect(sheet, &Marketplace::added, sheet, [added](const QString& id) { added(id.toStdString()); });
  return sheet;
}

QWidget* AppScreens::usage(const UsageInputs& inputs, QWidget* parent) {
  return new UsageView(inputs.library, inputs.items, services_.tasks, {}, parent);
}

QWidget* AppScreens::authentication(const AuthenticationInputs& inputs, QWidget* parent) {
  const LoginServices services{services_.tasks, services_.opener, services_.settings};
  auto* page = new AuthenticationView(inputs.library, inputs.servers, inputs.working.value, services, parent);
  QObject::connect(page, &AuthenticationView::workingChanged, page, inputs.working.set);
  QObject::connect(page, &AuthenticationView::configure, page, inputs.configure);
  return page;
}

QWidget* AppScreens::agents(const AgentInputs& inputs, QWidget* parent) {
  const AgentServices services{services_.settings, services_.tasks, services_.gateway, services_.picker};
  auto* page = new AgentView(inputs.library, services, AgentSetup::standard(inputs.library), parent);
  // The window's values first, then the page's changes flow back.
  page->setBusy(inputs.busy.value);
  page->setHasChanges(inputs.hasChanges.value);
  page->setRequestedAgent(inputs.requestedAgent.value);
  QObject::connect(page, &AgentView::busyChanged, page, inputs.busy.set);
  QObject::connect(page, &AgentView::hasChangesChanged, page, inputs.hasChanges.set);
  QObject::connect(page, &AgentView::requestedAgentChanged, page, inputs.requestedAgent.set);
  return page;
}

QWidget* AppScreens::sync(const SyncInputs& inputs, QWidget* parent) {
  // The page reads and writes the setting "automaticSync" itself; the window follows the setting.
  auto* page = new SyncView(inputs.library, inputs.lastChecked, inputs.issue, inputs.busy.value,
                            {services_.settings, services_.tasks}, parent);
  QObject::connect(page, &SyncView::busyChanged, page, inputs.busy.set);
  QObject::connect(page, &SyncView::didSync, page, inputs.didSync);
  return page;
}

}  // namespace quillbay::app
