#include "app/kit/Kit.h"
#include "app/kit/Motion.h"
#include "app/kit/TextStyle.h"

#include <QApplication>
#include <gtest/gtest.h>

// On a real display server (the test runs under xvfb-run): what it shows is what is compared.
int main(int argc, char** argv) {
  using namespace quillbay::app;
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("TZ", "America/Sao_Paulo");
  kit::Motion::setForced(false);
  QApplication application(argc, argv);
  // A steady text cursor: a blink between the two pictures is not a fault.
  QApplication::setCursorFlashTime(0);
  kit::Kit::install();
  kit::pinFontFamily();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
