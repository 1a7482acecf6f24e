// The main window with a small library on every page (--empty: with none), and its search.
#include "app/shots/Shots.h"

#include "app/kit/Kit.h"
#include "app/kit/TextStyle.h"
#include "app/kit/Theme.h"
#include "app/support/Settings.h"
#include "app/window/ItemListColumn.h"
#include "app/window/LibraryView.h"
#include "app/window/LibraryViewState.h"
#include "app/window/LibraryWindow.h"
#include "app/window/SearchField.h"
#include "core/library/Library.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace quillbay::app {

using quillbay::Kind;

namespace {

// Opens the real main window over a library in a temporary home and saves each page, then two
// searches, per requested scheme. HOME is changed before the library and the window are made,
// since both must find the same folder, and is put back at the end. One window serves both
// schemes, so what a round changes in it carries over to the next. Unlike the other screens here,
// it waits fixed times between a change and its picture, not for a condition.
void settle(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

// The names in double brackets are the names the memories are saved under, so renaming one means
// changing the texts that link to it. The first memory links to two that are saved only after it.
void fill(const quillbay::Library& library) {
  library.save(Kind::memories, "deploy-na-sexta", "Deploy só até quinta-feira",
               "Não fazemos deploy às sextas. Veja [[revisao-de-codigo]] e [[padroes-de-api]] antes de abrir um PR.",
               std::nullopt);
  library.save(Kind::memories, "revisao-de-codigo", "Revisão de código",
               "Todo PR precisa de uma revisão aprovada. Comentários pequenos podem ser resolvidos pelo autor; "
               "mudanças de arquitetura pedem uma conversa antes. Veja [[deploy-na-sexta]].",
               std::nullopt);
  library.save(Kind::memories, "padroes-de-api", "Padrões de API REST",
               "Rotas no plural, datas em ISO 8601, erros com código e mensagem legível.", std::nullopt);
  library.save(Kind::skills, "pdf", "pdf",
               "---\nname: pdf\ndescription: Extrai texto e tabelas de arquivos PDF e preenche formulários.\n---\n\n# "
               "PDF\n\nUse pdftotext.\n",
               std::nullopt);
  library.save(Kind::mcps, "linear", "linear", "{\"type\": \"http\", \"url\": \"https://mcp.linear.app/mcp\"}",
               std::nullopt);
  library.save(Kind::mcps, "notion", "notion", "{\"type\": \"http\", \"url\": \"https://mcp.notion.com/mcp\"}",
               std::nullopt);
  library.save(Kind::mcps, "filesystem", "filesystem",
               "{\"type\": \"stdio\", \"command\": \"npx\", \"args\": [\"-y\", "
               "\"@modelcontextprotocol/server-filesystem\", \"/home/ana/projetos\"]}",
               std::nullopt);
}

}  // namespace

bool windowShots(const ShotRun& run) {
  // The window finds the library in the user's home: a temporary one, given back afterwards.
  QTemporaryDir temp;
  const QString user = temp.path() + "/user";
  QDir().mkpath(user);
  // Kept as a copy, because the variable is overwritten on the next line and main() may run
  // further screens in this process.
  const QByteArray home = qgetenv("HOME");
  qputenv("HOME", user.toUtf8());
  const QString out = run.folder;
  // Zero means no --size was given: without it the window is 1180 by 750, with --size 1400x900 it
  // takes those numbers.
  const int width = run.width > 0 ? run.width : 1180;
  const int height = run.height > 0 ? run.height : 750;
  const bool empty = run.empty;

  const quillbay::Library library(std::nullopt, user.toStdString());
  // Filled before the window exists, so the items are already there when it opens.
  if (!empty) fill(library);

  Settings settings;
  LibraryWindow window(settings, kit::Appearance::light);
  window.resize(width, height);
  window.show();
  settle(600);

  struct Shot {
    const char* name;
    Page page;
  };
  const Shot shots[] = {{"memorias", Page::library(Kind::memories)},
                        {"skills", Page::library(Kind::skills)},
                        {"mcp", Page::library(Kind::mcps)},
                        {"uso", Page::usage()},
                        {"logins", Page::authentication()},
                        {"agentes", Page::agents()},
                        {"sync", Page::sync()}};
  for (kit::Scheme scheme : run.schemes) {
    kit::Theme::setScheme(scheme);
    const char* suffix = scheme == kit::Scheme::light ? "claro" : "escuro";
    // Seven pictures per scheme, named like memorias-claro.png; the pages are visited with --empty
    // too.
    for (const Shot& shot : shots) {
      window.state().navigation().navigate(shot.page);
      settle(400);
      window.grab().save(QString("%1/%2-%3.png").arg(out, shot.name, suffix));
    }
    if (!empty) {
      // The loop above ended on the sync page, while the filter belongs to a library list.
      window.state().navigation().navigate(Page::library(Kind::memories));
      // No text written by fill() contains these words, so the list comes out empty.
      window.state().itemList().setFilter("nada parecido");
      settle(400);
      window.grab().save(QString("%1/busca-vazia-%2.png").arg(out, suffix));
      window.state().itemList().setFilter("rev");
      window.view().list()->searchField()->setFocused(true);
      settle(400);
      window.grab().save(QString("%1/busca-%2.png").arg(out, suffix));
      // Without this the filter would still be on when the next scheme pictures the library pages.
      window.state().itemList().setFilter("");
    }
  }
  std::printf("%s\n", qPrintable(out));
  qputenv("HOME", home);
  return true;
}

}  // namespace quillbay::app
