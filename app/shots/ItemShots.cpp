// The item page and the editor with real content.
#include "app/shots/Shots.h"

#include "app/kit/Kit.h"
#include "app/kit/TextStyle.h"
#include "app/kit/Theme.h"
#include "app/screens/editor/Editor.h"
#include "app/screens/item/DocumentView.h"
#include "app/screens/reader/MarkdownReader.h"
#include "app/support/Settings.h"
#include "app/support/SystemClock.h"
#include "app/support/ThreadTaskRunner.h"
#include "app/support/UrlOpener.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <chrono>
#include <cstdio>

namespace quillbay::app {

using quillbay::Draft;
using quillbay::Item;
using quillbay::Kind;

namespace {

// Holds one of each thing the reader has to draw: front matter, nested list, quote, table, code
// block, rule and inline styles. The raw literal ends at the first closing bracket followed by a
// double quote, so the text itself must not contain that pair.
const char* skillText = R"(---
name: pdf-tools
description: Lê, divide e junta arquivos PDF; use quando o usuário pedir para extrair texto ou páginas.
---
# PDF Tools

Ferramentas para trabalhar com **PDFs** sem sair do terminal. Veja também a [documentação](https://example.com/pdf) e o `README`.

## Instalação

1. Instale o Poppler:
   - Debian: `apt install poppler-utils`
   - macOS: `brew install poppler`
2. Confira a versão
3. Rode o teste

> Nunca altere o arquivo original: trabalhe sempre numa cópia.

| Comando | Uso |
|---|---|
| pdftotext | extrai o texto |
| pdfseparate | divide as páginas |

```sh
pdftotext -layout entrada.pdf saida.txt
pdfseparate entrada.pdf pagina-%d.pdf
```

---

Texto com ~~riscado~~ e *ênfase*.
)";

// Opens nothing and reports failure, so no link on a page can start a browser during a run.
struct NoBrowser : UrlOpener {
  bool open(const QString&) override { return false; }
};

// Fills in an item directly, without a library. The links are taken as given and not read from the
// body, so each [[name]] in a text has to be repeated in the list. All items share one version,
// v1, and one fixed time.
Item item(Kind kind, std::string name, std::string title, std::string body, std::string summary = {},
          std::vector<std::string> links = {}) {
  using namespace std::chrono;
  // The time is in UTC, so a page that shows local time will differ with the machine's time zone.
  auto modified = sys_days{year{2026} / 12 / 13} + hours{17} + minutes{5};
  return Item{kind, std::move(name),  std::move(title), std::move(body), std::move(summary),
              "v1", std::move(links), modified};
}

// Shows the widget and takes the picture once its readers have parsed their text. The first pause
// lets readers come into being so that they can be found, the second lets the parsed blocks be
// laid out. A reader that takes longer than five seconds gives a warning, and the picture is saved
// all the same.
void save(QWidget& widget, const QString& path) {
  widget.show();
  QTest::qWait(150);
  for (MarkdownReader* reader : widget.findChildren<MarkdownReader*>())
    if (!QTest::qWaitFor([reader] { return reader->blocks().has_value(); }, 5000))
      qWarning("a reader was still parsing when the picture was taken");
  QTest::qWait(150);
  widget.grab().save(path);
  std::printf("%s\n", qPrintable(path));
}

}  // namespace

bool itemShots(const ShotRun& run) {
  const QString folder = run.folder;

  // The centre of the link examples: it links to pauta-semanal, which links back, to
  // checklist-de-release, which is not among the items, and to itself.
  Item plan =
      item(Kind::memories, "plano-de-lancamento", "Plano de lançamento",
           "Lançar a versão 2 na semana de 12 de janeiro.\n\nAntes: revisar a [[pauta-semanal]], fechar o "
           "[[checklist-de-release]] e avisar o suporte.\n\nVeja também [[plano-de-lancamento]] para o histórico.",
           "", {"pauta-semanal", "checklist-de-release", "plano-de-lancamento"});
  Item agenda = item(Kind::memories, "pauta-semanal", "Pauta semanal", "Itens da semana. Ver [[plano-de-lancamento]].",
                     "", {"plano-de-lancamento"});
  // Links to the plan without being linked from it, so the plan has one reference that runs in a
  // single direction.
  Item retro = item(Kind::memories, "retrospectiva", "Retrospectiva de dezembro", "O [[plano-de-lancamento]] atrasou.",
                    "", {"plano-de-lancamento"});
  Item skill = item(Kind::skills, "pdf-tools", "pdf-tools", skillText, "Lê, divide e junta arquivos PDF");
  Item http =
      item(Kind::mcps, "linear", "linear", "{\n  \"type\": \"http\",\n  \"url\": \"https://mcp.linear.app/mcp\"\n}\n",
           "https://mcp.linear.app/mcp");
  Item local = item(Kind::mcps, "filesystem", "filesystem",
                    "{\n  \"args\": [\n    \"-y\",\n    \"@modelcontextprotocol/server-filesystem\",\n    "
                    "\"/home/ana/projetos\"\n  ],\n"
                    "  \"command\": \"npx\",\n  \"env\": [\n    \"NODE_OPTIONS\"\n  ],\n  \"type\": \"stdio\"\n}\n",
                    "npx");
  std::vector<Item> items = {plan, agenda, retro, skill, http, local};

  QTemporaryDir home;
  // Lives in an empty temporary home. The items above are never stored in it, which the refused
  // save at the end depends on.
  quillbay::Library library(std::filesystem::path(home.path().toStdString()), home.path().toStdString());
  ThreadTaskRunner runner;
  NoBrowser browser;
  SystemClock clock;

  for (kit::Scheme scheme : run.schemes) {
    kit::Theme::setScheme(scheme);
    QString suffix = scheme == kit::Scheme::light ? "-light.png" : "-dark.png";
    Settings settings;
    // Every scheme starts with the rendered form, whatever an earlier run or scheme left in the
    // settings.
    settings.setValue("showMemorySource", false);
    // The first pair is spelled out to give the list its type; the others are converted to it.
    for (const auto& [name, shown] : {std::pair{"page-memory", plan}, {"page-http", http}, {"page-local", local}}) {
      DocumentView page(shown, items, {settings, runner, browser, clock});
      page.resize(820, 750);
      save(page, folder + "/" + name + suffix);
    }
    {
      DocumentView page(skill, items, {settings, runner, browser, clock});
      page.resize(820, 750);
      save(page, folder + "/page-skill" + suffix);
      // Each jump to the end brings new rows into view, which can push the end further down. Ten
      // rounds of 50 ms follow it until the real bottom is reached; a single jump could stop
      // short.
      for (int step = 0; step < 10; ++step) {  // rows are made as they come into view
        page.scrollArea()->verticalScrollBar()->setValue(page.scrollArea()->verticalScrollBar()->maximum());
        QTest::qWait(50);
      }
      save(page, folder + "/page-skill-end" + suffix);
    }
    {
      DocumentView page(plan, items, {settings, runner, browser, clock});
      page.resize(820, 750);
      // Shown before the switch, so that the change happens on a visible page and not during its
      // first layout.
      page.show();
      QTest::qWait(100);
      page.setShowsSource(true);  // the switch, with its fade
      QTest::qWait(60);
      save(page, folder + "/page-memory-raw" + suffix);
    }
    // Back to the rendered form, so the raw view switched on above cannot reach the following
    // pages through the shared settings.
    settings.setValue("showMemorySource", false);
    {
      DocumentView narrow(skill, items, {settings, runner, browser, clock});
      // About half the width of the other pages, to show how the table, the code and the long
      // lines fit a narrow column.
      narrow.resize(420, 600);
      save(narrow, folder + "/page-skill-narrow" + suffix);
    }

    {
      Editor editor(library, Draft::init(Kind::memories, "", std::nullopt), runner);
      editor.show();
      QString title = "Notas de Reunião";
      editor.titleField()->setText(title);
      editor.bodyEditor()->setPlainText("Decidimos lançar em janeiro.\n\nPróximos passos com a [[pauta-semanal]].");
      save(editor, folder + "/editor-memory" + suffix);
    }
    {
      Editor editor(library, Draft::init(Kind::skills, "", std::nullopt), runner);
      editor.show();
      // Typed key by key, so the field handles it as a user's edit; setText would not send the
      // signal for edited text.
      QTest::keyClicks(editor.nameField(), "pdf-tools");
      save(editor, folder + "/editor-skill" + suffix);
    }
    {
      Editor editor(library, Draft::init(Kind::mcps, "", std::nullopt), runner);
      save(editor, folder + "/editor-server" + suffix);
    }
    {
      Editor editor(library, Draft::editing(plan), runner);
      editor.show();
      // The draft carries v1 for an item this library does not hold. Saving ends on the runner, so
      // the picture waits up to five seconds for it; taken earlier, it would show the save still
      // under way and not the refusal.
      editor.save();  // the version is not the stored one: the store refuses
      if (!QTest::qWaitFor([&] { return !editor.state().saving(); }, 5000))
        qWarning("the refused save had not ended when the picture was taken");
      save(editor, folder + "/editor-existing-refused" + suffix);
    }
  }
  return true;
}

}  // namespace quillbay::app
