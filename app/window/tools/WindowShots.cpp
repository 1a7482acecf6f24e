// Renders the main window with a small library on every page, in both appearances, to PNG files
// for looking at (not a test). Usage: quillbay-window-shots <output folder> [width height]
#include "kit/Kit.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "library/Library.h"
#include "support/Settings.h"
#include "window/ItemListColumn.h"
#include "window/LibraryView.h"
#include "window/LibraryViewState.h"
#include "window/LibraryWindow.h"
#include "window/SearchField.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using quillbay::Kind;

namespace {

// The program never enters the application's event loop, so loading, layout and painting advance
// only in here. The wait is by real time and may overrun slightly; the short sleep keeps it from
// spinning.
void settle(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

// The sample covers varied content: two memories that link to each other, one of which also links
// to a third, a skill with front matter, and servers of both the http and the stdio type.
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
  library.save(Kind::skills, "pdf",
               "pdf", "---\nname: pdf\ndescription: Extrai texto e tabelas de arquivos PDF e preenche formulários.\n---\n\n# PDF\n\nUse pdftotext.\n",
               std::nullopt);
  library.save(Kind::mcps, "linear", "linear", "{\"type\": \"http\", \"url\": \"https://mcp.linear.app/mcp\"}",
               std::nullopt);
  library.save(Kind::mcps, "notion", "notion", "{\"type\": \"http\", \"url\": \"https://mcp.notion.com/mcp\"}",
               std::nullopt);
  library.save(Kind::mcps, "filesystem", "filesystem",
               "{\"type\": \"stdio\", \"command\": \"npx\", \"args\": [\"-y\", \"@modelcontextprotocol/server-filesystem\", \"/home/ana/projetos\"]}",
               std::nullopt);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quillbay-window-shots <output folder> [width height] [--empty]\n");
    return 64;
  }
  QTemporaryDir temp;
  const QString user = temp.path() + "/user";
  QDir().mkpath(user);
  // The environment is changed before the application, library and settings exist, so all of them
  // work inside the temporary folder, which is deleted on exit.
  qputenv("HOME", user.toUtf8());
  qputenv("XDG_CONFIG_HOME", (user + "/.config").toUtf8());
  qunsetenv("QUILLBAY_HOME");
  QApplication::setOrganizationName("Quillbay");
  QApplication::setApplicationName("Quillbay");
  QApplication app(argc, argv);
  Kit::install();
  pinFontFamily();
  // QApplication has by now removed the options it recognises, such as -platform, from argc and
  // argv, so the positions count only this program's own arguments.
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  // The size is read by position and only when both numbers can be there. With "out 800 600
  // --empty" the window is 800 by 600; with "out --empty" it keeps the default size.
  const int width = argc >= 4 ? std::atoi(argv[2]) : 1180;
  const int height = argc >= 4 ? std::atoi(argv[3]) : 750;
  const bool empty = QApplication::arguments().contains("--empty");

  const quillbay::Library library(std::nullopt, user.toStdString());
  // Filled before the window is created, so its first load already finds the items.
  if (!empty) fill(library);

  Settings settings;
  LibraryWindow window(settings, Appearance::light);
  window.resize(width, height);
  window.show();
  settle(600);

  struct Shot {
    const char* name;
    Page page;
  };
  const Shot shots[] = {{"memorias", Page::library(Kind::memories)}, {"skills", Page::library(Kind::skills)},
                        {"mcp", Page::library(Kind::mcps)},         {"uso", Page::usage()},
                        {"logins", Page::authentication()},         {"agentes", Page::agents()},
                        {"sync", Page::sync()}};
  // Seven pages in two schemes give 14 pictures, and the two searches in each scheme bring that to
  // 18 unless --empty is given.
  for (Scheme scheme : {Scheme::light, Scheme::dark}) {
    Theme::setScheme(scheme);
    const char* suffix = scheme == Scheme::light ? "claro" : "escuro";
    for (const Shot& shot : shots) {
      window.state().navigation().navigate(shot.page);
      settle(400);
      // This form of arg() fills all the places in one pass, so a "%2" inside the folder name is
      // left alone. The first picture is memorias-claro.png.
      window.grab().save(QString("%1/%2-%3.png").arg(out, shot.name, suffix));
    }
    if (!empty) {
      window.state().navigation().navigate(Page::library(Kind::memories));
      // Matches none of the sample items, to show the list's empty search result; "rev" below does
      // find some.
      window.state().itemList().setFilter("nada parecido");
      settle(400);
      window.grab().save(QString("%1/busca-vazia-%2.png").arg(out, suffix));
      window.state().itemList().setFilter("rev");
      window.view().list()->searchField()->setFocused(true);
      settle(400);
      window.grab().save(QString("%1/busca-%2.png").arg(out, suffix));
      // Cleared so that the next scheme's pictures show the whole list again.
      window.state().itemList().setFilter("");
    }
  }
  std::printf("%s\n", qPrintable(out));
  return 0;
}
