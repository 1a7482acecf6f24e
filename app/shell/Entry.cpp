/*
 * Runs the program from arguments to exit status. `--paths` and a missing display are answered
 * before a QApplication exists; otherwise settings, application object and window are built in
 * that order and the event loop runs until quit.
 */
#include "app/shell/Entry.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/shell/QuillbayApp.h"
#include "app/shell/ShellWindow.h"
#include "app/shell/WindowContent.h"
#include "app/support/InstallLayout.h"
#include "app/support/Settings.h"

namespace quillbay::app {

namespace {

// An empty variable counts as unset. QT_QPA_PLATFORM counts too, so a platform such as offscreen
// passes with no display server.
bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

#ifdef QUILLBAY_DISTRIBUTION_BUILD
constexpr bool distribution = true;
#else
constexpr bool distribution = false;
#endif

}  // namespace

int quillbayMain(int argc, char** argv, const std::function<void(ShellWindow&)>& shown) {
  // Where this copy finds its parts, for writing an agent's configuration by hand.
  if (argc == 2 && std::strcmp(argv[1], "--paths") == 0) {
    const InstallLayout& layout = InstallLayout::current();
    std::printf("QuillbayMCP: %s\nresources: %s\n", qPrintable(layout.mcpServer()), qPrintable(layout.resources()));
    return 0;
  }
  // Has to come before QApplication, whose constructor aborts the process when no platform plugin
  // can start.
  if (!hasDisplay()) {
    std::fprintf(stderr,
                 "Quillbay precisa de uma tela: nenhuma sessão gráfica encontrada (DISPLAY ou WAYLAND_DISPLAY).\n");
    return 1;
  }
  QApplication::setOrganizationName(QStringLiteral("Quillbay"));
  QApplication::setApplicationName(QStringLiteral("Quillbay"));
  QApplication app(argc, argv);
  // Locals are destroyed in reverse order, so `quillbay` and its window go while the settings they
  // refer to and the QApplication still exist.
  Settings settings;
  QuillbayApp quillbay(settings, {.distribution = distribution});
  ShellWindow* window = quillbay.showWindow(makeWindowContent);
  if (shown) shown(*window);
  app.exec();
  return 0;
}

}  // namespace quillbay::app
