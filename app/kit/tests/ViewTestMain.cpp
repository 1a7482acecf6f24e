#include <QApplication>
#include <gtest/gtest.h>

#include "kit/Kit.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Kit::install();
  pinFontFamily();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
