// main() for the application's widget tests: offscreen, settings in a private folder, the kit
// installed with DejaVu Sans pinned so grabbed pictures are the same on every machine.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "kit/Kit.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication::setOrganizationName(QStringLiteral("Quillbay"));
  QApplication::setApplicationName(QStringLiteral("Quillbay"));
  QApplication app(argc, argv);
  Kit::install();
  pinFontFamily();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
