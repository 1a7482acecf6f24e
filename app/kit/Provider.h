#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace quillbay::app::kit {

// The brands the application shows an icon for: the two agents and a few outside MCP services.
enum class Provider { claude, codex, cloudflare, wisprflow, vercel, figma, linear, notion, openai, mcp };

struct ProviderHost {
  const char* host;
  Provider provider;
};

namespace provider {

const QList<Provider>& allCases();
QString raw(Provider value);
std::optional<Provider> fromRaw(const QString& raw);

// The servers' endpoint hosts, each belonging to one provider, in matching order. The built-in
// catalog's endpoints use these same hosts.
const QList<ProviderHost>& hosts();

// The provider whose endpoint `text` names: an https URL (scheme in any case) with no user or
// password, no port but 443, whose lower-cased host equals one of hosts(). Anything else, a
// command line included, gives none; claude and codex are never returned.
std::optional<Provider> server(const QString& text);

}  // namespace provider

}  // namespace quillbay::app::kit
