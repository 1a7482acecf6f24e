#include "app/window/LibraryWindow.h"

#include "app/kit/Theme.h"
#include "app/support/DesktopFileManager.h"
#include "app/support/DesktopUrlOpener.h"
#include "app/support/DialogFilePicker.h"
#include "app/support/InstallLayout.h"
#include "app/support/Settings.h"
#include "app/support/ShippedGatewayTool.h"
#include "app/support/SystemClock.h"
#include "app/support/ThreadTaskRunner.h"
#include "app/window/IconArtwork.h"
#include "app/window/KitBridge.h"
#include "app/window/LibraryView.h"
#include "app/window/LibraryViewState.h"
#include "app/window/Screens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QVBoxLayout>

namespace quillbay::app {

namespace {
// The machine as the core sees it, with the application's resource folder (where a shipped
// gateway tool would be).
quillbay::Host applicationHost() {
  quillbay::Host host;
  host.resources = InstallLayout::current().resources().toStdString();
  return host;
}

// The application's artwork as installed, each when its file is there. Looked for once, as the window's
// services are made, so a change of scheme reads no disk.
struct Artwork {
  std::optional<std::filesystem::path> dark;
  std::optional<std::filesystem::path> light;
};

Artwork installedArtwork(const std::optional<std::filesystem::path>& resources) {
  if (!resources) return {};
  auto present = [](const std::filesystem::path& file) -> std::optional<std::filesystem::path> {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) return file;
    return std::nullopt;
  };
  return {present(*resources / "Quillbay-Dark.png"), present(*resources / "Quillbay-Light.png")};
}

// The application's icon follows the scheme: the dark artwork on dark, else the light one; with
// neither, the icon stays as it is.
void followScheme(const Artwork& artwork) {
  const std::optional<std::filesystem::path> art =
      iconArtwork(kit::Theme::scheme() == kit::Scheme::dark, artwork.dark, artwork.light);
  if (art) QApplication::setWindowIcon(QIcon(QString::fromStdString(art->string())));
}

}  // namespace

struct LibraryWindow::Services {
  explicit Services(QWidget* window) : clock(host.now), picker(window), gateway(host) {}
  // One host for the library, the gateway tool and the window's clock.
  const quillbay::Host host = applicationHost();
  const Artwork artwork = installedArtwork(host.resources);
  SystemClock clock;
  ThreadTaskRunner tasks;
  DialogFilePicker picker;
  DesktopFileManager files;
  DesktopUrlOpener opener;
  ShippedGatewayTool gateway;
};

LibraryWindow::LibraryWindow(Settings& settings, kit::Appearance appearance, QWidget* parent)
    : QWidget(parent),
      services_(std::make_unique<Services>(this)),
      screens_(std::make_unique<AppScreens>(AppScreens::Services{
          settings, services_->tasks, services_->opener, services_->gateway, services_->picker, services_->clock})) {
  const quillbay::Library library(std::nullopt, services_->host.userHome(), services_->host);
  state_ = std::make_unique<LibraryViewState>(library, quillbay::Kind::memories,
                                              LibraryViewState::Services{settings, services_->clock, services_->tasks,
                                                                         services_->picker, services_->files,
                                                                         services_->gateway});
  LibraryView::Options options;
  options.libraryFolder = QString::fromStdString(library.root().string());
  options.appearance = appearance;
  view_ = new LibraryView(*state_, *screens_, options, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  look::onScheme(this, [this] { followScheme(services_->artwork); });
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && shown_) state_->activated();
  });
}

// The base class would delete the view as a child only after the members, state included, are
// already gone.
LibraryWindow::~LibraryWindow() {
  // The view reads the state until it goes.
  delete view_;
  view_ = nullptr;
}

void LibraryWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  // Qt sends a show event each time the window reappears, so the flag lets the state start only
  // once.
  shown_ = true;
  state_->shown();
}

}  // namespace quillbay::app
