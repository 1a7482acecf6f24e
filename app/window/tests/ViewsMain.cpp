#include "app/kit/Kit.h"
#include "app/kit/TextStyle.h"

#include <QApplication>
#include <gtest/gtest.h>

// The views need an application with the kit installed; pictures use one pinned font.
int main(int argc, char** argv) {
  using namespace quillbay::app;
  // Headless, and in one time zone so dates read the same everywhere.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TZ", "America/Sao_Paulo");
  QApplication application(argc, argv);
  kit::Kit::install();
  kit::pinFontFamily();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
