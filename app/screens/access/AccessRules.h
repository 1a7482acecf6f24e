#pragma once

// How the access editor reads and changes an agent's draft policy. No widgets: the editor's
// controls call these and write the result back to the agents page.
#include "core/agents/ManagedGateway.h"
#include "core/store/Item.h"
#include "core/store/Kind.h"

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {
struct AgentAccess;
}  // namespace quillbay

namespace quillbay::app {

namespace accessRules {

using Denied = std::map<std::string, std::vector<std::string>>;

// The application's own MCP server, whose tools the gateway can block too.
inline const std::string ownServer = "quillbay";

// The cache choices, in the picker's order.
struct CacheChoice {
  std::int64_t seconds;
  const char* label;
};
inline constexpr CacheChoice cacheChoices[] = {{0, "Desativado"}, {60, "1 min"}, {300, "5 min"}};

bool isEnabled(const std::vector<std::string>& disabled, const std::string& name);
// On removes every occurrence; off also appends the name at the end. Other names stay as they are.
void setEnabled(std::vector<std::string>& disabled, const std::string& name, bool on);

// The items of `kind`, in the order given.
std::vector<quillbay::Item> itemsOf(const std::vector<quillbay::Item>& items, quillbay::Kind kind);
// "N de M": the kind's enabled items of all its items; disabled names of no current item count for nothing.
QString countText(const std::vector<quillbay::Item>& items, quillbay::Kind kind,
                  const std::vector<std::string>& disabled);

// The tools blocked on `server`, without repeats, in code-point order.
std::vector<std::string> shownTools(const Denied& denied, const std::string& server);
// "Bloquear" takes the name as typed: a valid tool name not yet in the server's list.
bool canBlock(const Denied& denied, const std::string& server, const std::string& name);
void block(Denied& denied, const std::string& server, const std::string& name);
// "Permitir": every occurrence goes, and the server's entry with its last tool.
void allow(Denied& denied, const std::string& server, const std::string& tool);
// "Ferramentas bloqueadas em <server> · <stored count, repeats included>".
QString toolRulesTitle(const Denied& denied, const std::string& server);
QString toolHint(const std::string& server);

// A library server shows its blocked tools only in gateway mode and while the agent may use it.
bool showsToolRules(const quillbay::Item& item, const quillbay::AgentAccess& settings);

// Whether the gateway section shows the shipped tool (its path chosen exactly) or an outside one.
bool usesShippedTool(const std::optional<quillbay::ManagedGateway>& shipped, const QString& gatewayCLI);
// "CLI do app <version> · Node.js <version>".
QString shippedToolLabel(const quillbay::ManagedGateway& shipped);

}  // namespace accessRules

}  // namespace quillbay::app
