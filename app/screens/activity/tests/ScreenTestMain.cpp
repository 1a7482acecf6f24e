// One application for the screen tests: offscreen, with private settings, so no test reads or
// writes the user's own.
#include "kit/Kit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication application(argc, argv);
  Kit::install();
  pinFontFamily();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
