/*
 * Holds the built-in catalog of recommended skills and MCP servers and searches it. The two tables
 * are the only data; catalog::entries picks one by kind and returns it whole or filtered, in table
 * order.
 */
#include "app/screens/catalog/Listing.h"

#include "app/kit/Provider.h"
#include "core/support/SearchText.h"

namespace quillbay::app {

namespace {

// A vendor's MCP endpoint on its host in the providers' table, so the row's icon is its brand's.
QString endpoint(kit::Provider provider) {
  // The first host listed for the provider is used. A provider without one gives an empty string,
  // which would leave its row with no source to install from.
  for (const kit::ProviderHost& entry : kit::provider::hosts())
    if (entry.provider == provider)
      return QStringLiteral("https://") + QLatin1String(entry.host) + QStringLiteral("/mcp");
  return {};
}

}  // namespace

const QList<Listing>& Listing::skills() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid for callers.
  static const QList<Listing> table{
      {"frontend-design", "Frontend Design", "Crie interfaces web com direção visual própria.", "anthropics/skills",
       "rectangle.3.group"},
      {"figma", "Figma", "Leve componentes e estilos do Figma para o código.", "openai/skills", "paintpalette"},
      {"vercel-react-best-practices", "React e Next.js", "Revise a performance de componentes e páginas.",
       "vercel-labs/agent-skills", "bolt"},
      {"pdf", "PDF", "Extraia texto e tabelas, combine arquivos e preencha formulários.", "anthropics/skills",
       "doc.richtext"},
      {"gh-fix-ci", "GitHub Actions", "Investigue falhas nos testes de um pull request.", "openai/skills",
       "checkmark.circle"},
      {"web-design-guidelines", "Web Design Guidelines", "Revise a acessibilidade e a usabilidade da interface.",
       "vercel-labs/agent-skills", "accessibility"},
      {"docx", "Word", "Crie e edite documentos do Word.", "anthropics/skills", "doc.text"},
  };
  return table;
}

const QList<Listing>& Listing::servers() {
  // Sources come in two forms here: an HTTPS endpoint for a remote server, or a command line for
  // one run locally, as in the last row.
  static const QList<Listing> table{
      {"figma", "Figma", "Consulte designs, componentes e variáveis.", endpoint(kit::Provider::figma), "paintpalette"},
      {"linear", "Linear", "Acompanhe tarefas, projetos e ciclos da equipe.", endpoint(kit::Provider::linear),
       "circle.righthalf.filled"},
      {"notion", "Notion", "Pesquise e edite páginas do seu workspace.", endpoint(kit::Provider::notion),
       "book.closed"},
      {"openai-docs", "OpenAI Docs", "Consulte a documentação para desenvolvedores.", endpoint(kit::Provider::openai),
       "text.book.closed"},
      {"mcp-docs", "MCP Docs", "Pesquise a documentação do protocolo MCP.", endpoint(kit::Provider::mcp), "powerplug"},
      {"playwright", "Playwright", "Automatize o navegador com Node.js.", "npx -y @playwright/mcp@latest", "globe"},
  };
  return table;
}

namespace catalog {

QList<Listing> entries(quillbay::Kind kind, const QString& filter) {
  const QList<Listing>& table = kind == quillbay::Kind::skills ? Listing::skills() : Listing::servers();
  if (filter.isEmpty()) return table;
  // Both sides must be folded the same way for case to be ignored; the filter is folded once,
  // ahead of the loop.
  const std::string needle = quillbay::searchText::folded(filter.toStdString());
  QList<Listing> rows;
  for (const Listing& row : table) {
    // Joining the fields lets a filter run across two neighbours: "word docx" finds the Word row
    // through the end of its title and the start of its id.
    const QString text = row.title + ' ' + row.id + ' ' + row.description + ' ' + row.source;
    if (quillbay::searchText::contains(quillbay::searchText::folded(text.toStdString()), needle)) rows.append(row);
  }
  return rows;
}

}  // namespace catalog

}  // namespace quillbay::app
