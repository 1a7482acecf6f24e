/*
 * Maps providers to their names and back, and recognises a provider from an endpoint URL by
 * parsing the text, rejecting whatever breaks a condition, and looking the host up in a fixed
 * table. The lists are built on first use and returned by reference.
 */
#include "app/kit/Provider.h"

#include "core/support/Url.h"

namespace quillbay::app::kit {

namespace provider {

// A new enum value has to be added here by hand: fromRaw and the loading of the icon images both
// walk this list and would miss it.
const QList<Provider>& allCases() {
  static const QList<Provider> cases{Provider::claude, Provider::codex, Provider::cloudflare, Provider::wisprflow,
                                     Provider::vercel, Provider::figma, Provider::linear,     Provider::notion,
                                     Provider::openai, Provider::mcp};
  return cases;
}

QString raw(Provider value) {
  switch (value) {
    case Provider::claude: return QStringLiteral("claude");
    case Provider::codex: return QStringLiteral("codex");
    case Provider::cloudflare: return QStringLiteral("cloudflare");
    case Provider::wisprflow: return QStringLiteral("wisprflow");
    case Provider::vercel: return QStringLiteral("vercel");
    case Provider::figma: return QStringLiteral("figma");
    case Provider::linear: return QStringLiteral("linear");
    case Provider::notion: return QStringLiteral("notion");
    case Provider::openai: return QStringLiteral("openai");
    case Provider::mcp: return QStringLiteral("mcp");
  }
  return {};
}

// The match is exact and case-sensitive, so "Figma" gives none.
std::optional<Provider> fromRaw(const QString& text) {
  for (Provider value : allCases())
    if (raw(value) == text) return value;
  return std::nullopt;
}

const QList<ProviderHost>& hosts() {
  static const QList<ProviderHost> table{
      {"docs.mcp.cloudflare.com", Provider::cloudflare},
      {"bindings.mcp.cloudflare.com", Provider::cloudflare},
      {"api.wisprflow.ai", Provider::wisprflow},
      {"mcp.wisprflow.ai", Provider::wisprflow},
      {"mcp.vercel.com", Provider::vercel},
      {"mcp.figma.com", Provider::figma},
      {"mcp.linear.app", Provider::linear},
      {"mcp.notion.com", Provider::notion},
      {"developers.openai.com", Provider::openai},
      {"modelcontextprotocol.io", Provider::mcp},
  };
  return table;
}

std::optional<Provider> server(const QString& text) {
  // The named byte array keeps the UTF-8 bytes alive while the parser reads them through the view.
  QByteArray utf8 = text.toUtf8();
  auto url = quillbay::urlComponents(std::string_view(utf8.constData(), size_t(utf8.size())));
  if (!url || !url->scheme) return std::nullopt;
  if (QString::fromStdString(*url->scheme).toLower() != QLatin1String("https")) return std::nullopt;
  if (url->user || url->password) return std::nullopt;
  if (url->port) {
    // The port is a number: "0443" is 443, as a URL parser reads it.
    std::string digits = url->port->substr(std::min(url->port->find_first_not_of('0'), url->port->size()));
    if (digits != "443") return std::nullopt;
  }
  if (!url->host || url->host->empty()) return std::nullopt;
  QString host = QString::fromStdString(*url->host).toLower();
  // The whole host has to be equal: "mcp.figma.com" matches, "x.mcp.figma.com" does not.
  for (const ProviderHost& entry : hosts())
    if (host == QLatin1String(entry.host)) return entry.provider;
  return std::nullopt;
}

}  // namespace provider

}  // namespace quillbay::app::kit
