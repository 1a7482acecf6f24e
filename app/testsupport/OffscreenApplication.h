#pragma once

// The application as the widget tests and the screenshot program run it: offscreen, settings in a private
// folder, the kit installed with DejaVu Sans pinned so grabbed pictures are the same on every machine.
#include "app/kit/Kit.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace quillbay::app {

class OffscreenApplication {
public:
  OffscreenApplication(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    QApplication::setOrganizationName(QStringLiteral("Quillbay"));
    QApplication::setApplicationName(QStringLiteral("Quillbay"));
    app_ = std::make_unique<QApplication>(argc, argv);
    kit::Kit::install();
    kit::pinFontFamily();
  }

private:
  QTemporaryDir config_;
  std::unique_ptr<QApplication> app_;
};

}  // namespace quillbay::app
