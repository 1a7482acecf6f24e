#include "window/LibraryWindow.h"

#include "support/DesktopFileManager.h"
#include "support/DesktopUrlOpener.h"
#include "support/DialogFilePicker.h"
#include "support/InstallLayout.h"
#include "support/Settings.h"
#include "support/ShippedGatewayTool.h"
#include "support/SystemClock.h"
#include "support/ThreadTaskRunner.h"
#include "window/LibraryView.h"
#include "window/LibraryViewState.h"
#include "window/Screens.h"

#include <QDir>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace {
// The machine as the core sees it, with the application's resource folder (where a shipped
// gateway tool would be).
quillbay::Host applicationHost() {
  quillbay::Host host;
  host.resources = InstallLayout::current().resources().toStdString();
  return host;
}
}  // namespace

struct LibraryWindow::Services {
  explicit Services(QWidget* window) : picker(window), gateway(applicationHost()) {}
  SystemClock clock;
  ThreadTaskRunner tasks;
  DialogFilePicker picker;
  DesktopFileManager files;
  DesktopUrlOpener opener;
  ShippedGatewayTool gateway;
};

LibraryWindow::LibraryWindow(Settings& settings, Appearance appearance, QWidget* parent)
    : QWidget(parent),
      services_(std::make_unique<Services>(this)),
      screens_(std::make_unique<AppScreens>(AppScreens::Services{settings, services_->tasks, services_->opener,
                                                                 services_->gateway, services_->picker})) {
  const quillbay::Library library(std::nullopt, QDir::homePath().toStdString(), applicationHost());
  state_ = std::make_unique<LibraryViewState>(
      library, quillbay::Kind::memories,
      LibraryViewState::Services{settings, services_->clock, services_->tasks, services_->picker, services_->files,
                                 services_->gateway});
  LibraryView::Options options;
  options.libraryFolder = QString::fromStdString(library.root().string());
  options.appearance = appearance;
  view_ = new LibraryView(*state_, *screens_, options, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && shown_) state_->activated();
  });
}

LibraryWindow::~LibraryWindow() {
  // The view reads the state until it goes.
  delete view_;
  view_ = nullptr;
}

void LibraryWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  state_->shown();
}
