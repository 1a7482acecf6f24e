// Quillbay, the desktop application.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/QuillbayApp.h"
#include "shell/ShellWindow.h"
#include "support/InstallLayout.h"
#include "support/Settings.h"
#include "window/LibraryView.h"
#include "window/LibraryWindow.h"

namespace {

// The update layer as the sidebar footer sees it; owned by the view.
class ShellUpdates : public QObject, public UpdateSource {
public:
  ShellUpdates(AppUpdates& updates, LibraryView& view) : QObject(&view), updates_(updates) {
    connect(&updates, &AppUpdates::availableVersionChanged, &view, [&view] { view.updatesChanged(); });
    connect(&updates, &AppUpdates::canCheckChanged, &view, [&view] { view.updatesChanged(); });
  }
  std::optional<QString> availableVersion() const override { return updates_.availableVersion(); }
  bool canCheck() const override { return updates_.canCheck(); }
  void checkForUpdates() override { updates_.checkForUpdates(); }

private:
  AppUpdates& updates_;
};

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
  quillbay.showWindow([&quillbay](ShellContext& context) -> QWidget* {
    auto* window = new LibraryWindow(context.settings, quillbay.appearance());
    window->view().setUpdates(new ShellUpdates(context.updates, window->view()));
    QObject::connect(&window->view(), &LibraryView::appearanceChosen, &quillbay,
                     [&quillbay](Appearance value) { quillbay.setAppearance(value); });
    return window;
  });
  app.exec();
  return 0;
}
