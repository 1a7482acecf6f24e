/*
 * Answers the access editor's questions about a draft policy and makes its small changes, on
 * vectors and maps the caller owns. The lists hold what is denied, so a name found in none of them
 * is allowed. Reading a server's blocked tools leaves the map as it was; block() and allow() alone
 * change it, and block() checks nothing, so canBlock() has to come first.
 */
#include "app/screens/access/AccessRules.h"

#include "core/agents/AgentAccess.h"

#include <algorithm>

namespace quillbay::app {

namespace accessRules {

bool isEnabled(const std::vector<std::string>& disabled, const std::string& name) {
  return std::find(disabled.begin(), disabled.end(), name) == disabled.end();
}

void setEnabled(std::vector<std::string>& disabled, const std::string& name, bool on) {
  // Erasing first keeps a name from being listed twice: turning a off again in {a, b} gives {b,
  // a}.
  std::erase(disabled, name);
  if (!on) disabled.push_back(name);
}

std::vector<Item> itemsOf(const std::vector<Item>& items, Kind kind) {
  std::vector<Item> result;
  for (const Item& item : items)
    if (item.kind == kind) result.push_back(item);
  return result;
}

// With servers a, b and c and a disabled list of {a, z}, only a fails isEnabled(), so the text is
// "2 de 3"; subtracting the list's size would give 1.
QString countText(const std::vector<Item>& items, Kind kind, const std::vector<std::string>& disabled) {
  std::vector<Item> ofKind = itemsOf(items, kind);
  auto enabled =
      std::count_if(ofKind.begin(), ofKind.end(), [&](const Item& item) { return isEnabled(disabled, item.name); });
  return QString::number(enabled) + QStringLiteral(" de ") + QString::number(ofKind.size());
}

namespace {

const std::vector<std::string>& storedTools(const Denied& denied, const std::string& server) {
  // One lasting empty list, so a server without an entry still yields a valid reference and the
  // lookup adds nothing to the map.
  static const std::vector<std::string> none;
  auto found = denied.find(server);
  return found == denied.end() ? none : found->second;
}

}  // namespace

std::vector<std::string> shownTools(const Denied& denied, const std::string& server) {
  std::vector<std::string> tools = storedTools(denied, server);
  std::sort(tools.begin(), tools.end());
  tools.erase(std::unique(tools.begin(), tools.end()), tools.end());
  return tools;
}

bool canBlock(const Denied& denied, const std::string& server, const std::string& name) {
  const std::vector<std::string>& tools = storedTools(denied, server);
  return AgentAccess::validTool(name) && std::find(tools.begin(), tools.end(), name) == tools.end();
}

void block(Denied& denied, const std::string& server, const std::string& name) { denied[server].push_back(name); }

void allow(Denied& denied, const std::string& server, const std::string& tool) {
  auto found = denied.find(server);
  if (found == denied.end()) return;
  std::erase(found->second, tool);
  // An emptied entry has to go, or blocking a server's first tool and allowing it again would
  // leave a map unequal to the one before.
  if (found->second.empty()) denied.erase(found);
}

QString toolRulesTitle(const Denied& denied, const std::string& server) {
  return QStringLiteral("Ferramentas bloqueadas em ") + QString::fromStdString(server) + QStringLiteral(" · ") +
         QString::number(storedTools(denied, server).size());
}

QString toolHint(const std::string& server) {
  return server == ownServer ? QStringLiteral("search_memories, search_skills, read_memory, save_memory")
                             : QStringLiteral("Use o nome original exibido em Atividade.");
}

bool showsToolRules(const Item& item, const AgentAccess& settings) {
  return item.kind == Kind::mcps && settings.gateway && isEnabled(settings.disabledServers, item.name);
}

bool usesShippedTool(const std::optional<ManagedGateway>& shipped, const QString& gatewayCLI) {
  // Compares the text alone: a link to the same file, or another spelling of its path, counts as
  // an outside tool.
  return shipped && QString::fromStdString(shipped->path) == gatewayCLI;
}

QString shippedToolLabel(const ManagedGateway& shipped) {
  return QStringLiteral("CLI do app ") + QString::fromStdString(shipped.cliVersion) + QStringLiteral(" · Node.js ") +
         QString::fromStdString(shipped.nodeVersion);
}

}  // namespace accessRules

}  // namespace quillbay::app
