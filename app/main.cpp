// Quillbay, the desktop application.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/QuillbayApp.h"
#include "shell/ShellWindow.h"
#include "support/InstallLayout.h"
#include "support/Settings.h"

namespace {

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered without a display: where this copy finds its parts.
  if (argc == 2 && std::strcmp(argv[1], "--paths") == 0) {
    const InstallLayout& layout = InstallLayout::current();
    std::printf("QuillbayMCP: %s\nresources: %s\n", qPrintable(layout.mcpServer()), qPrintable(layout.resources()));
    return 0;
  }
  if (!hasDisplay()) {
    std::fprintf(stderr, "Quillbay precisa de uma tela: nenhuma sessão gráfica encontrada (DISPLAY ou WAYLAND_DISPLAY).\n");
    return 1;
  }
  QApplication::setOrganizationName(QStringLiteral("Quillbay"));
  QApplication::setApplicationName(QStringLiteral("Quillbay"));
  QApplication app(argc, argv);
  Settings settings;
#ifdef QUILLBAY_DISTRIBUTION_BUILD
  QuillbayApp quillbay(settings, {.distribution = true});
#else
  QuillbayApp quillbay(settings, {.distribution = false});
#endif
  quillbay.showWindow();
  app.exec();
  return 0;
}
