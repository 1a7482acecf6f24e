// Pictures of the import sheet over a stand-in GitHub: the catalog of skills and of servers, filtered, the
// GitHub tab empty and with each kind of repository found, and the pasted command, in the light and the
// dark appearance.
#include "app/shots/Shots.h"

#include "app/screens/import/Marketplace.h"

#include "app/kit/Motion.h"
#include "app/support/ThreadTaskRunner.h"
#include "app/testsupport/ImportWorld.h"

namespace quillbay::app {

namespace {

using Tab = MarketplaceState::Tab;

// Two repositories to find: one of skills (the sheet asks for three of them, one missing) and one of servers.
void publishRepositories(const ImportWorld& world) {
  world.publish("anthropics/skills", [&](const ImportWorld::Path& work) {
    const std::vector<std::pair<std::string, std::string>> skills{
        {"algorithmic-art", "Cria arte generativa com p5.js, com aleatoriedade controlada e campos de fluxo."},
        {"brand-guidelines", "Aplica as cores e a tipografia oficiais da marca a qualquer artefato."},
        {"docx", "Cria, edita e analisa documentos do Word, com controle de alterações, comentários, "
                 "formatação preservada e extração de texto. Use quando o usuário pedir relatórios."},
        {"pdf", "Extrai texto e tabelas, combina e divide arquivos e preenche formulários PDF."},
        {"webapp-testing", "Testa aplicações web locais com Playwright e captura telas do navegador."},
    };
    for (const auto& [name, description] : skills)
      quillbay::testing::writeText(work / "skills" / name / "SKILL.md",
                                   "---\nname: " + name + "\ndescription: " + description + "\n---\n\nCorpo.\n");
  });
  world.publish("owner/servers", [&](const ImportWorld::Path& work) {
    quillbay::testing::writeText(work / ".mcp.json", R"({"mcpServers": {
      "docs": {"type": "http", "url": "https://docs.mcp.cloudflare.com/mcp"},
      "memory": {"command": "npx", "args": ["-y", "@modelcontextprotocol/server-memory"]}}})");
  });
}

}  // namespace

bool importShots(const ShotRun& run) {
  ImportWorld world;
  publishRepositories(world);
  // Motion reduced, as the sheet's tests draw it.
  kit::Motion::setForced(true);
  ThreadTaskRunner tasks;
  bool found = true;
  for (kit::Scheme scheme : run.schemes) {
    kit::Theme::setScheme(scheme);
    const QString suffix = scheme == kit::Scheme::light ? "light" : "dark";
    auto shot = [&](QWidget& sheet, const QString& name) {
      serveUntil([] { return true; });
      saveShot(sheet, run.folder + "/" + name + "-" + suffix + ".png");
    };
    auto fetched = [&](Marketplace& sheet) {
      serveUntil([&] { return !sheet.state().fetching(); }, 20000);
      found = found && sheet.state().result() != nullptr;
    };
    {
      Marketplace sheet(world.library, Kind::skills, {"frontend-design"}, tasks, world.git);
      sheet.show();
      shot(sheet, "catalog-skills");
      sheet.state().setFilter("design");
      shot(sheet, "catalog-skills-filtered");
      sheet.state().setTab(Tab::github);
      shot(sheet, "github-empty");
      sheet.state().setInput("npx skills add anthropics/skills -s pdf -s docx -s xlsx");
      sheet.state().search();
      fetched(sheet);
      shot(sheet, "github-skills");
      sheet.state().setFilter("word");
      shot(sheet, "github-skills-filtered");
    }
    {
      Marketplace sheet(world.library, Kind::mcps, {"notion"}, tasks, world.git);
      sheet.show();
      shot(sheet, "catalog-servers");
      sheet.state().setTab(Tab::github);
      sheet.state().setInput("owner/servers");
      sheet.state().search();
      fetched(sheet);
      shot(sheet, "github-servers");
      sheet.state().setTab(Tab::command);
      sheet.state().setCommand("claude mcp add memoria -- npx -y @modelcontextprotocol/server-memory");
      sheet.state().setVariables("MEMORY_FILE_PATH");
      shot(sheet, "command");
    }
  }
  return found;
}

}  // namespace quillbay::app
